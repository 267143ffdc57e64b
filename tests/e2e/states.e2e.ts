// True states against the real core: a desktop app that is not here is never counted as connected,
// a configuration that does not parse is its own state and is replaced only after the panel said so,
// and a key already in a tool's files is offered masked, in the clear only once the user keeps it.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { card, expectToast, goTo, useRunningApp } from './support/app';
import { buildSettings } from './support/buildSettings';
import { screenshot } from './support/harness';

const FOUND_KEY = 'sk-found-in-files-9f3c';
const BROKEN = '{\n  "env": {\n    "ANTHROPIC_MODEL": "claude-x",\n  \n';

describe('states that are true', () => {
  const app = useRunningApp();

  beforeAll(async () => {
    const { machine, page } = app();
    // Codex on the relay, with its key in auth.json: the Codex desktop app shares these files.
    mkdirSync(join(machine.home, '.codex'), { recursive: true });
    writeFileSync(
      join(machine.home, '.codex', 'config.toml'),
      `model = "gpt-5.4"\nmodel_provider = "ov"\n[model_providers.ov]\nbase_url = "${buildSettings().relayBaseUrl}"\n`,
    );
    writeFileSync(join(machine.home, '.codex', 'auth.json'), JSON.stringify({ OPENAI_API_KEY: FOUND_KEY }));
    mkdirSync(join(machine.home, '.claude'), { recursive: true });
    writeFileSync(join(machine.home, '.claude', 'settings.json'), BROKEN);
    await page.reload();
  });

  const panel = () => app().page.getByTestId('tool-detail-panel');

  it('counts only what is installed: the Codex desktop app is neither counted nor marked', async () => {
    const { page } = app();
    await expect.poll(() => card(page, 'codex').getByTestId('card-status').textContent()).toBe('已接入澄岚中转');
    await goTo(page, '状态总览');
    expect(await page.getByRole('button', { name: '验证已接入的工具（1）' }).count()).toBe(1);
    const desktop = page.getByTestId('overview-row-codexdesktop');
    expect(await desktop.getByTestId('overview-connected').count()).toBe(0);
    expect(await desktop.textContent()).toBe('Codex 桌面端未安装');
    expect(await page.getByTestId('overview-row-codex').textContent()).toContain('gpt-5.4');
    await goTo(page, '工具管理');
    expect(await card(page, 'codexdesktop').getByTestId('card-status').textContent()).toBe('暂无本系统版本');
    expect(await card(page, 'codexdesktop').getByRole('button', { name: '官网' }).count()).toBe(1);
  });

  it('a key in the files shows masked; "使用此密钥" keeps it', async () => {
    const { page } = app();
    await card(page, 'codex').locator('.card-open').click();
    const found = panel().getByTestId('found-key');
    await found.waitFor();
    expect(await found.textContent()).toContain('****9f3c');
    expect(await panel().locator('#tool-api-key').inputValue()).toBe('');
    expect(await page.content()).not.toContain(FOUND_KEY);
    // The panel shows the files' model and route, with nothing marked as unapplied.
    expect(await panel().locator('#tool-model').inputValue()).toBe('gpt-5.4');
    expect(await panel().getByTestId('unapplied').count()).toBe(0);
    await found.getByRole('button', { name: '使用此密钥' }).click();
    await expect.poll(() => panel().locator('#tool-api-key').inputValue()).toBe(FOUND_KEY);
    expect(await found.count()).toBe(0);
    // A route picked and not written is marked, and forgotten when the panel closes.
    await panel().getByRole('radio', { name: '官方接口' }).click();
    expect(await panel().getByTestId('unapplied').count()).toBe(1);
    await page.keyboard.press('Escape');
    await card(page, 'codex').locator('.card-open').click();
    expect(await panel().getByRole('radio', { name: '澄岚中转' }).getAttribute('aria-checked')).toBe('true');
    // Opened by the mouse, the panel's first focus is the subtitle, whose tooltip an Escape closes first.
    await panel().getByRole('button', { name: '关闭' }).click();
    await expect.poll(() => panel().count()).toBe(0);
  });

  it('a settings.json that does not parse is its own state, and is replaced only after the notice', async () => {
    const { page, machine } = app();
    await expect.poll(() => card(page, 'claude').getByTestId('card-status').textContent()).toBe('配置文件有误');
    await card(page, 'claude').locator('.card-open').click();
    const notice = panel().getByTestId('broken-config');
    await notice.waitFor();
    expect(await notice.textContent()).toContain(join(machine.home, '.claude', 'settings.json'));
    expect(await notice.textContent()).toMatch(/第 5 行/);
    expect(await notice.textContent()).toContain('原文件会先存进下方「历史记录」');
    expect(await panel().getByText('已接入', { exact: true }).count()).toBe(0);
    expect(readFileSync(join(machine.home, '.claude', 'settings.json'), 'utf8')).toBe(BROKEN);
    await screenshot(page, 'panel-broken-config');

    await panel().locator('#tool-api-key').fill('sk-e2e');
    await panel().getByRole('button', { name: '替换并写入' }).click();
    await expectToast(page, 'ok', '已写入澄岚中转配置；原来无法解析的文件已替换，旧内容可在「历史记录」恢复');
    await expect.poll(() => card(page, 'claude').getByTestId('card-status').textContent()).toBe('已接入澄岚中转');
    await panel().getByRole('button', { name: '历史记录' }).click();
    await expect
      .poll(() => panel().getByTestId('history-summary').first().textContent())
      .toMatch(/^配置文件有误 → 澄岚中转 · /);
  });
});
