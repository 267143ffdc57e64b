// The keyboard alone, through the real core: a card's panel opens with Tab and Enter, the profile is
// written, verified and launched from the keyboard, Tab stays inside every open dialog, Escape closes
// each one and the focus goes back to what opened it. Verify's result shows inside the window at the
// opening size and at the minimum.
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { card, expectToast, goTo, useRunningApp } from './support/app';
import { boxOf, inside, viewportBox } from './support/geometry';
import { repoRoot, screenshot } from './support/harness';
import { button, element, focusInside, tabTo } from './support/keyboard';
import { GOOD_KEY, useRelayStub } from './support/relayStub';

/** Tab through the dialog many times over: the focus never leaves it. */
async function tabStaysIn(page: Page, dialog: Locator, presses = 40): Promise<void> {
  for (let i = 0; i < presses; i += 1) {
    await page.keyboard.press(i % 7 === 6 ? 'Shift+Tab' : 'Tab');
    expect(await focusInside(dialog), `focus left the dialog after ${i + 1} presses`).toBe(true);
  }
}

const outlineOf = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement;
    const style = getComputedStyle(el);
    return { outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
  });

describe('the keyboard alone', () => {
  const app = useRunningApp();
  useRelayStub();
  const terminalLog = () => join(app().machine.root, 'terminal.log');

  beforeAll(async () => {
    const { machine, page } = app();
    const codex = join(machine.bin, 'codex');
    const fake = join(repoRoot, 'tests', 'fake-tools', 'tool.mjs');
    writeFileSync(codex, `#!/bin/sh\nexec '${process.execPath}' '${fake}' codex "$@"\n`);
    chmodSync(codex, 0o755);
    // A Node.js older than Codex's least version, so that a launch stops at the pre-launch check.
    writeFileSync(join(machine.bin, 'node'), `#!/bin/sh\necho 'v14.21.3'\n`);
    // The terminal a launch opens: it notes what it was asked to run.
    const terminal = join(machine.bin, 'x-terminal-emulator');
    writeFileSync(terminal, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${terminalLog()}'\n`);
    chmodSync(terminal, 0o755);
    await page.reload();
  });

  const panel = () => app().page.getByTestId('tool-detail-panel');
  const codexCard = () => card(app().page, 'codex').locator('.card-open');

  it('opens a card with Tab and Enter, with a visible ring on the card', async () => {
    const { page } = app();
    await card(page, 'codex').getByTestId('card-status').waitFor();
    await page.locator('body').focus();
    await tabTo(page, element('[data-testid="tool-card-codex"] .card-open'));
    const ring = await card(page, 'codex').evaluate((c) => getComputedStyle(c).boxShadow);
    expect(ring).not.toBe('none');
    await page.keyboard.press('Enter');
    await panel().waitFor();
    expect(await focusInside(panel())).toBe(true);
    await tabStaysIn(page, panel());
  });

  it('writes, verifies and launches from the keyboard; Escape closes the check, then the panel', async () => {
    const { page } = app();
    await tabTo(page, element('#tool-api-key'));
    await page.keyboard.type(GOOD_KEY);
    await tabTo(page, button('仅修改配置'));
    expect((await outlineOf(page)).outline).toBe(true);
    await page.keyboard.press('Enter');
    await expectToast(page, 'ok', '已写入澄岚中转配置');

    await tabTo(page, button('验证'));
    await page.keyboard.press('Enter');
    const outcome = panel().getByTestId('verify-outcome');
    await expect.poll(() => outcome.textContent(), { timeout: 30_000 }).toMatch(/^验证通过/);

    // The launch stops at the pre-launch check (Node.js is older than Codex needs): Escape closes it and
    // gives the focus back to "启动工具"; the second time the launch goes on.
    await tabTo(page, button('启动工具'));
    await page.keyboard.press('Enter');
    const check = page.getByRole('dialog', { name: '启动前检查' });
    await check.waitFor();
    expect(await focusInside(check)).toBe(true);
    await tabStaysIn(page, check, 15);
    await page.keyboard.press('Escape');
    await expect.poll(() => check.count()).toBe(0);
    // Focus comes back once the dialog has gone.
    await expect.poll(() => page.evaluate(() => (document.activeElement as HTMLElement).innerText.trim())).toBe('启动工具');
    expect(await panel().count()).toBe(1);

    await page.keyboard.press('Enter');
    await check.waitFor();
    await tabTo(page, button('仍然启动'));
    await page.keyboard.press('Enter');
    await expectToast(page, 'ok', '已写入配置并启动');
    await expect.poll(() => (existsSync(terminalLog()) ? readFileSync(terminalLog(), 'utf8') : '')).toMatch(/^-e /);

    await page.keyboard.press('Escape');
    await expect.poll(() => panel().count()).toBe(0);
    await expect.poll(() => codexCard().evaluate((el) => el === document.activeElement)).toBe(true);
  });

  it('settings: Enter opens, the theme switch moves with the arrow keys, Escape closes and focus returns', async () => {
    const { page } = app();
    const settings = page.getByRole('button', { name: '设置', exact: true });
    await settings.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: '设置' });
    await dialog.waitFor();
    await tabStaysIn(page, dialog, 10);
    await tabTo(page, element('[role="radio"][aria-checked="true"]'));
    const before = await page.evaluate(() => document.documentElement.dataset.theme);
    const other = before === 'dark' ? '浅色' : '深色';
    await page.keyboard.press(before === 'dark' ? 'ArrowRight' : 'ArrowLeft');
    await expect.poll(() => page.evaluate(() => (document.activeElement as HTMLElement).innerText)).toBe(other);
    await page.keyboard.press('Space');
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).not.toBe(before);
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
    await expect.poll(() => settings.evaluate((el) => el === document.activeElement)).toBe(true);
  });

  it.each([
    [1160, 680],
    [900, 560],
  ] as const)('at %d×%d verify\'s result shows inside the window, and the footer keeps one row', async (width, height) => {
    const { page } = app();
    for (let i = 0; i < 3 && (await page.getByRole('dialog').count()) > 0; i += 1) await page.keyboard.press('Escape');
    await page.setViewportSize({ width, height });
    await goTo(page, '工具管理');
    await card(page, 'codex').click();
    await panel().waitFor();
    const footer = panel().getByTestId('panel-footer');
    // One row: every button's middle on one line.
    const middles = await footer
      .getByRole('button')
      .evaluateAll((buttons) => buttons.map((b) => b.getBoundingClientRect().top + b.getBoundingClientRect().height / 2));
    expect(Math.max(...middles) - Math.min(...middles)).toBeLessThan(2);
    await panel().getByRole('button', { name: '验证' }).click();
    const outcome = panel().getByTestId('verify-outcome');
    await expect.poll(() => outcome.textContent(), { timeout: 30_000 }).toMatch(/^验证通过/);
    await page.waitForTimeout(600); // the smooth scroll ends
    const box = await boxOf(outcome.locator('> div').first());
    expect(inside(box, viewportBox(page)), 'the result line inside the window').toBe(true);
    expect(inside(box, await boxOf(panel().getByTestId('panel-body'))), 'inside the panel body as it shows').toBe(true);
    expect((await boxOf(panel().getByTestId('panel-body'))).height).toBeGreaterThanOrEqual(300);
    await screenshot(page, `verify-result-${width}x${height}`);
    await page.keyboard.press('Escape');
    await expect.poll(() => panel().count()).toBe(0);
  });
});
