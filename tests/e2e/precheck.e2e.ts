// The pre-launch check and the conflict warning against the real core, on a fake machine whose
// ~/.zshrc exports Anthropic and OpenAI variables: an editor never hears of them, and for Claude Code
// every repair shows its own answer, a failure as a failure with no launch after it.
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { card, useRunningApp } from './support/app';
import { textContrast } from './support/colours';
import { screenshot } from './support/harness';

describe('pre-launch check', () => {
  const app = useRunningApp();
  const zshrc = 'export ANTHROPIC_BASE_URL=http://elsewhere.example\nexport OPENAI_API_KEY=sk-old\n';

  beforeAll(async () => {
    const { machine, page } = app();
    const fake = (name: string, body: string) => {
      writeFileSync(join(machine.bin, name), `#!/bin/sh\n${body}\n`);
      chmodSync(join(machine.bin, name), 0o755);
    };
    // The editor's launcher is started directly; it notes each start (the version probe passes an option).
    fake('code', `printf '[%s]\\n' "$*" >> '${join(machine.root, 'code.log')}'; echo '1.104.0'`);
    fake('node', "echo 'v24.1.0'");
    writeFileSync(join(machine.home, '.zshrc'), zshrc);
    mkdirSync(join(machine.home, '.claude'), { recursive: true });
    writeFileSync(join(machine.home, '.claude', 'settings.json'), '{');
    // Folders where the two backups would go make both repairs fail, as a full disk would.
    mkdirSync(join(machine.home, '.claude', 'settings.json.orvane-bak'));
    mkdirSync(join(machine.home, '.orvane', 'repair-backup.txt'), { recursive: true });
    await page.reload();
  });

  const panel = () => app().page.getByTestId('tool-detail-panel');
  const dialog = () => app().page.getByRole('dialog', { name: '启动前检查' });
  const toastText = async () => {
    const toast = app().page.locator('[data-toast]');
    return (await toast.count()) ? await toast.textContent() : '';
  };

  it('VS Code: no variable in the panel, no dialog, the editor opens', async () => {
    const { page, machine } = app();
    await expect.poll(() => card(page, 'vscode').getByTestId('card-status').textContent()).toBe('已安装');
    await card(page, 'vscode').click();
    await panel().getByText('这是编辑器，接入中转分几步').waitFor();
    await page.waitForTimeout(500); // the conflict query has answered by now
    expect(await panel().getByTestId('conflict-warning').count()).toBe(0);

    await panel().getByRole('button', { name: '启动工具' }).click();
    await expect.poll(toastText).toBe('已启动');
    expect(await dialog().count()).toBe(0);
    const starts = () => (existsSync(join(machine.root, 'code.log')) ? readFileSync(join(machine.root, 'code.log'), 'utf8') : '');
    await expect.poll(starts).toContain('[]\n');
    await panel().getByRole('button', { name: '关闭' }).click();
  });

  it('Claude Code: the panel names only its own variable', async () => {
    const { page } = app();
    await card(page, 'claude').click();
    const warning = panel().getByTestId('conflict-warning');
    await warning.waitFor();
    expect(await warning.textContent()).toContain('你电脑里设了 ANTHROPIC_BASE_URL。从 Orvane 启动时会自动屏蔽它们');
    expect(await warning.textContent()).not.toContain('OPENAI_API_KEY');
    await screenshot(page, 'panel-claude-conflicts');
    // "清除" reads on its warning colour in both themes.
    const clear = warning.getByRole('button', { name: '清除' });
    const theme = await page.evaluate(() => document.documentElement.dataset.theme ?? 'light');
    for (const t of ['dark', 'light']) {
      await page.evaluate((name) => (document.documentElement.dataset.theme = name), t);
      expect(await textContrast(clear), t).toBeGreaterThanOrEqual(4.5);
    }
    await page.evaluate((name) => (document.documentElement.dataset.theme = name), theme);
  });

  it('Claude Code: a broken configuration asks first; failed repairs show as failures and nothing starts', async () => {
    const { page, machine } = app();
    await panel().locator('#tool-api-key').fill('sk-e2e');
    await panel().getByRole('button', { name: '启动工具' }).click();
    await dialog().waitFor();
    expect(await dialog().textContent()).toContain('发现 1 项会影响这次启动的问题');
    const config = dialog().getByTestId('precheck-issue-config:claude');
    expect(await config.textContent()).toContain('Claude Code 的配置文件可能损坏');
    const variable = dialog().getByTestId('precheck-issue-env:ANTHROPIC_BASE_URL');
    expect(await variable.textContent()).toContain('ANTHROPIC_BASE_URL 设置在：~/.zshrc 第 1 行');
    expect(await dialog().getByTestId('precheck-variables').textContent()).toContain('环境变量不影响从 Orvane 启动');

    await variable.getByRole('button', { name: '清除' }).click();
    const variableResult = variable.getByTestId('repair-result');
    await variableResult.waitFor();
    expect(await variableResult.textContent()).toMatch(/^清除失败：备份失败: Is a directory \(os error 21\)$/);

    await dialog().getByRole('button', { name: '修复并启动' }).click();
    const configResult = config.getByTestId('repair-result');
    await configResult.waitFor();
    expect(await configResult.getAttribute('data-ok')).toBe('false');
    expect(await configResult.textContent()).toMatch(/^修复失败：备份失败: /);
    await screenshot(page, 'precheck-failed-repairs');
    // Nothing follows the failure: no success message, no launch, the files as they were.
    await page.waitForTimeout(1000);
    expect(await toastText()).not.toBe('已写入配置并启动');
    expect(await dialog().count()).toBe(1);
    expect(readFileSync(join(machine.home, '.claude', 'settings.json'), 'utf8')).toBe('{');
    expect(readFileSync(join(machine.home, '.zshrc'), 'utf8')).toBe(zshrc);
  });

  it('Claude Code: once the backup can be written, clearing comments the line out and says where', async () => {
    const { machine } = app();
    rmSync(join(machine.home, '.orvane', 'repair-backup.txt'), { recursive: true });
    const variable = dialog().getByTestId('precheck-issue-env:ANTHROPIC_BASE_URL');
    await variable.getByRole('button', { name: '清除' }).click();
    await expect
      .poll(() => variable.getByTestId('repair-result').textContent())
      .toContain('已注释 ANTHROPIC_BASE_URL 的定义（~/.zshrc 第 1 行）');
    expect(await variable.getByTestId('repair-result').textContent()).toContain('请新开一个终端');
    const lines = readFileSync(join(machine.home, '.zshrc'), 'utf8').split('\n');
    expect(lines[0]).toMatch(/^# export ANTHROPIC_BASE_URL=http:\/\/elsewhere\.example {2}# Orvane 于 \d{4}-\d\d-\d\d 注释$/);
    expect(lines[1]).toBe('export OPENAI_API_KEY=sk-old');
    expect(readFileSync(join(machine.home, '.orvane', 'repair-backup.txt'), 'utf8')).toContain(
      '.zshrc:1: export ANTHROPIC_BASE_URL=http://elsewhere.example',
    );
    await dialog().getByRole('button', { name: '取消' }).click();
  });
});
