// Undoing a change end to end: two applies through the real core, then "历史记录" in the Codex panel
// restores the version before the second, and the card shows the earlier route and model again.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { card, expectToast, goTo, useRunningApp } from './support/app';
import { screenshot } from './support/harness';

describe('configuration history', () => {
  const app = useRunningApp();
  const panel = () => app().page.getByTestId('tool-detail-panel');
  const status = () => card(app().page, 'codex').getByTestId('card-status').textContent();

  it('records two applies and restores the version before the second', async () => {
    const { page, machine } = app();
    await card(page, 'codex').click();
    await panel().locator('#tool-api-key').fill('sk-e2e-relay-1111');
    await panel().getByRole('button', { name: 'gpt-5.4', exact: true }).click();
    await panel().getByRole('button', { name: '仅修改配置' }).click();
    await expectToast(page, 'ok', '已写入澄岚中转配置');
    await expect.poll(status).toBe('已接入澄岚中转');
    const relayConfig = readFileSync(join(machine.home, '.codex', 'config.toml'), 'utf8');

    await panel().getByRole('radio', { name: '官方接口' }).click();
    await panel().locator('#tool-api-key').fill('sk-e2e-official-2222');
    await panel().getByRole('radio', { name: 'gpt-5.5' }).click();
    await panel().getByRole('button', { name: '仅修改配置' }).click();
    await expectToast(page, 'ok', '已写入官方接口配置');
    await expect.poll(status).toBe('已接入官方');

    await panel().getByRole('button', { name: '历史记录' }).click();
    const entries = panel().getByTestId('history-entry');
    await expect.poll(() => entries.count()).toBe(2);
    expect(await entries.getByTestId('history-summary').allTextContents()).toEqual([
      '澄岚中转 · gpt-5.4 → 官方接口 · gpt-5.5',
      '未配置 → 澄岚中转 · gpt-5.4',
    ]);

    await entries.first().getByRole('button', { name: /接入官方接口/ }).click();
    const diff = panel().getByTestId('history-diff');
    await diff.waitFor();
    const shown = await diff.textContent();
    expect(shown).toContain('-  "OPENAI_API_KEY": "****1111"');
    expect(shown).toContain('+  "OPENAI_API_KEY": "****2222"');
    expect(shown).not.toContain('sk-e2e');
    await diff.scrollIntoViewIfNeeded();
    await screenshot(page, 'history-diff');

    const time = await entries.first().getByTestId('history-time').textContent();
    await panel().getByRole('button', { name: '恢复到此版本' }).click();
    const confirm = panel().getByRole('alertdialog', { name: '确认恢复' });
    expect(await confirm.getByRole('listitem').allTextContents()).toEqual([
      join(machine.home, '.codex', 'auth.json'),
      join(machine.home, '.codex', 'config.toml'),
    ]);
    await confirm.getByRole('button', { name: '确认恢复' }).click();
    await expectToast(page, 'ok', `已恢复到 ${time} 之前的版本`);

    await expect.poll(status).toBe('已接入澄岚中转');
    expect(readFileSync(join(machine.home, '.codex', 'config.toml'), 'utf8')).toBe(relayConfig);
    await expect.poll(() => entries.count()).toBe(3);
    expect(await entries.first().getByTestId('history-summary').textContent()).toBe(
      '官方接口 · gpt-5.5 → 澄岚中转 · gpt-5.4',
    );

    await panel().getByRole('button', { name: '关闭' }).click();
    await goTo(page, '状态总览');
    await expect.poll(() => page.getByTestId('overview-row-codex').textContent()).toContain('gpt-5.4');
  });
});
