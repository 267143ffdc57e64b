// axe-core over every page and dialog, in both themes: no serious or critical violation (contrast,
// names, roles, focus order). The dialogs: settings, a tool's panel, the pre-launch check.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { card, chooseTheme, goTo, useRunningApp } from './support/app';
import { seriousViolations } from './support/axe';

type Theme = 'light' | 'dark';
const themeLabel = { light: '浅色', dark: '深色' } as const;

async function closeDialogs(page: Page): Promise<void> {
  for (let i = 0; i < 3 && (await page.getByRole('dialog').count()) > 0; i += 1) await page.keyboard.press('Escape');
}

describe('accessibility of every page and dialog', () => {
  const app = useRunningApp();

  beforeAll(async () => {
    const { machine, page } = app();
    // A broken Claude configuration, so that its panel and the pre-launch check show their warnings.
    mkdirSync(join(machine.home, '.claude'), { recursive: true });
    writeFileSync(join(machine.home, '.claude', 'settings.json'), '{');
    await page.reload();
  });

  const scans: [string, (page: Page) => Promise<void>][] = [
    ['工具管理', (page) => goTo(page, '工具管理')],
    ['状态总览', (page) => goTo(page, '状态总览')],
    [
      '本机环境',
      async (page) => {
        await goTo(page, '本机环境');
        await page.getByRole('button', { name: /检测/ }).click();
        await page.getByTestId('env-card-node').waitFor({ timeout: 15_000 });
      },
    ],
    [
      '新手说明',
      async (page) => {
        await goTo(page, '新手说明');
        await page.getByTestId('tutorial-vscode').getByRole('button').click();
      },
    ],
    [
      'the settings dialog',
      async (page) => {
        await page.getByRole('button', { name: '设置', exact: true }).click();
        await page.getByRole('dialog', { name: '设置' }).waitFor();
      },
    ],
    [
      'the Claude Code panel',
      async (page) => {
        await goTo(page, '工具管理');
        await card(page, 'claude').locator('.card-open').click();
        await page.getByTestId('broken-config').waitFor();
      },
    ],
    [
      'the pre-launch check',
      async (page) => {
        await goTo(page, '工具管理');
        await card(page, 'claude').locator('.card-open').click();
        const panel = page.getByTestId('tool-detail-panel');
        await panel.locator('#tool-api-key').fill('sk-e2e');
        await panel.getByRole('button', { name: '启动工具' }).click();
        await page.getByRole('dialog', { name: '启动前检查' }).waitFor();
      },
    ],
  ];

  for (const theme of ['light', 'dark'] as Theme[]) {
    it.each(scans)(`%s in the ${theme} theme`, async (_, show) => {
      const { page } = app();
      await closeDialogs(page);
      await chooseTheme(page, themeLabel[theme]);
      await show(page);
      expect(await seriousViolations(page)).toEqual([]);
    });
  }
});
