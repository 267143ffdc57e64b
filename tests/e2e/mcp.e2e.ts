// MCP servers end to end: the page adds a server, switches it on for two tools and the tools' own files
// change; the server test lists the test server's tools; switching off takes it out of that file only.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { expectToast, goTo, useRunningApp } from './support/app';
import { repoRoot, screenshot } from './support/harness';

const serverScript = join(repoRoot, 'tests', 'mcp', 'test-mcp-server.mjs');

describe('MCP servers', () => {
  const app = useRunningApp();

  it('adds a server, switches it on for two tools, tests it and switches it off again', async () => {
    const { page, machine } = app();
    const claudeState = join(machine.home, '.claude.json');
    const codexConfig = join(machine.home, '.codex', 'config.toml');
    await goTo(page, 'MCP 服务');
    await page.getByText('还没有 MCP 服务。').waitFor();

    await page.getByRole('button', { name: '添加服务' }).click();
    const dialog = page.getByRole('dialog', { name: '添加 MCP 服务' });
    await dialog.getByRole('textbox', { name: /^名称/ }).fill('files');
    // The fake machine's "node" only answers its version: the real one runs the test server.
    await dialog.getByRole('textbox', { name: /^启动命令/ }).fill(process.execPath);
    await dialog.getByRole('textbox', { name: /^命令参数/ }).fill(serverScript);
    await dialog.getByRole('textbox', { name: /^环境变量/ }).fill('FILES_TOKEN=sk-e2e-files-5678');
    await dialog.getByRole('button', { name: '保存' }).click();
    await expectToast(page, 'ok', '已保存 files');
    const server = page.getByTestId('mcp-server-files');
    await expect.poll(() => server.textContent()).toContain('FILES_TOKEN=****5678');
    expect(await server.textContent()).not.toContain('sk-e2e');

    await server.getByRole('switch', { name: 'files 在 Claude Code' }).click();
    await expectToast(page, 'ok', '已在 Claude Code 开启 files');
    await server.getByRole('switch', { name: 'files 在 Codex CLI' }).click();
    await expectToast(page, 'ok', '已在 Codex CLI 开启 files');
    const claude = JSON.parse(readFileSync(claudeState, 'utf8'));
    expect(claude.mcpServers.files).toEqual({
      type: 'stdio',
      command: process.execPath,
      args: [serverScript],
      env: { FILES_TOKEN: 'sk-e2e-files-5678' },
    });
    const codex = readFileSync(codexConfig, 'utf8');
    expect(codex).toContain('[mcp_servers.files]\n');
    expect(codex).toContain(`args = ["${serverScript}"]`);

    await server.getByRole('button', { name: '测试 files' }).click();
    await expect
      .poll(() => server.getByTestId('mcp-test-result').textContent(), { timeout: 30_000 })
      .toBe('连接成功，可用工具 2 个：echo、add');
    await screenshot(page, 'mcp-servers');

    await server.getByRole('switch', { name: 'files 在 Codex CLI' }).click();
    await expectToast(page, 'ok', '已在 Codex CLI 关闭 files');
    expect(readFileSync(codexConfig, 'utf8')).not.toContain('mcp_servers');
    expect(JSON.parse(readFileSync(claudeState, 'utf8')).mcpServers.files.command).toBe(process.execPath);
    expect(existsSync(join(machine.home, '.cursor', 'mcp.json'))).toBe(false);
  });
});
