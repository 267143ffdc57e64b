import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { McpServer, McpServerList, ToolDefinition, ToolStatus } from '../lib/types';
import { McpPage } from './McpPage';

const commands = vi.hoisted(() => ({
  list_mcp_servers: vi.fn<() => Promise<McpServerList>>(),
  add_mcp_server: vi.fn(),
  edit_mcp_server: vi.fn(),
  remove_mcp_server: vi.fn(),
  switch_mcp_server: vi.fn(),
  import_mcp_servers: vi.fn(),
  test_mcp_server: vi.fn(),
}));
vi.mock('../lib/commands', () => commands);

const tool = (id: string, name: string, kinds: ('stdio' | 'http' | 'sse')[]): ToolDefinition => ({
  id,
  name,
  category: 'CLI Code',
  desc: '',
  defaultModel: '',
  modelGroup: 'mix',
  modelChoices: [],
  requestStyle: 'openai',
  mcp: { file: `~/.${id}`, kinds },
});
const status = (id: string, installed: boolean) => ({ id, installed }) as ToolStatus;
const showToast = vi.fn();
vi.mock('../state/ToolsProvider', () => ({
  useTools: () => ({
    catalogue: [
      tool('claude', 'Claude Code', ['stdio', 'http', 'sse']),
      tool('codex', 'Codex CLI', ['stdio', 'http']),
      tool('cursor', 'Cursor', ['stdio', 'http', 'sse']),
    ],
    tools: [status('claude', true), status('codex', true), status('cursor', false)],
    showToast,
  }),
}));

const files: McpServer = {
  name: 'files',
  transport: 'stdio',
  command: 'npx',
  args: ['-y', 'files'],
  env: { TOKEN: '****1234' },
  tools: ['claude'],
  missing: [],
};
const events: McpServer = {
  name: 'events',
  transport: 'sse',
  url: 'http://127.0.0.1:9/sse',
  headers: {},
  tools: ['cursor'],
  missing: ['cursor'],
};

describe('McpPage', () => {
  beforeEach(() => {
    Object.values(commands).forEach((command) => command.mockReset());
    showToast.mockReset();
    commands.list_mcp_servers.mockResolvedValue({
      servers: [files, events],
      imported: {
        added: ['files'],
        merged: [],
        conflicts: [
          {
            name: 'search',
            variants: [
              {
                name: 'search',
                transport: 'stdio',
                command: 'npx',
                args: ['a'],
                tools: ['claude'],
                text: 'npx a',
                listed: false,
              },
              {
                name: 'search',
                transport: 'stdio',
                command: 'npx',
                args: ['b'],
                tools: ['codex'],
                text: 'npx b',
                listed: false,
              },
            ],
          },
        ],
        problems: [],
      },
    });
  });

  it('shows the list with a switch per installed tool, the kinds a tool cannot take, and what the first use imported', async () => {
    render(<McpPage />);
    const card = await screen.findByTestId('mcp-server-files');
    expect(within(card).getByText('npx -y files')).toBeInTheDocument();
    expect(within(card).getByText('TOKEN=****1234')).toBeInTheDocument();
    expect(within(card).getByRole('switch', { name: 'files 在 Claude Code' })).toHaveAttribute('aria-checked', 'true');
    expect(within(card).getByRole('switch', { name: 'files 在 Codex CLI' })).toHaveAttribute('aria-checked', 'false');
    // Cursor is not installed and files is not on there.
    expect(within(card).queryByRole('switch', { name: 'files 在 Cursor' })).not.toBeInTheDocument();

    const sse = screen.getByTestId('mcp-server-events');
    expect(within(sse).getByRole('switch', { name: 'events 在 Codex CLI' })).toBeDisabled();
    expect(within(sse).getByText('（不支持）')).toBeInTheDocument();
    expect(within(sse).getByRole('switch', { name: 'events 在 Cursor' })).toHaveAttribute(
      'title',
      'Cursor 的配置文件里已没有它，再打开一次即可写回',
    );

    const conflict = screen.getByTestId('mcp-conflict-search');
    expect(within(conflict).getByText('Claude Code：npx a')).toBeInTheDocument();
    expect(within(conflict).getByText('Codex CLI：npx b')).toBeInTheDocument();
  });

  it('switches a server on for a tool and reads the list again', async () => {
    commands.switch_mcp_server.mockResolvedValue({ ...files, tools: ['claude', 'codex'] });
    render(<McpPage />);
    fireEvent.click(await screen.findByRole('switch', { name: 'files 在 Codex CLI' }));
    await waitFor(() => expect(commands.switch_mcp_server).toHaveBeenCalledWith('files', 'codex', true));
    await waitFor(() => expect(commands.list_mcp_servers).toHaveBeenCalledTimes(2));
    expect(showToast).toHaveBeenCalledWith({ kind: 'ok', msg: '已在 Codex CLI 开启 files' });
  });

  it('adds a server through the form and shows the core’s failure in the form', async () => {
    commands.add_mcp_server
      .mockRejectedValueOnce('已有名为 files 的 MCP 服务')
      .mockResolvedValueOnce({ ...files, name: 'web' });
    render(<McpPage />);
    fireEvent.click(await screen.findByRole('button', { name: '添加服务' }));
    const dialog = screen.getByRole('dialog', { name: '添加 MCP 服务' });
    fireEvent.change(within(dialog).getByRole('textbox', { name: /^名称/ }), { target: { value: 'web' } });
    fireEvent.click(within(dialog).getByRole('radio', { name: '远程 HTTP' }));
    fireEvent.change(within(dialog).getByRole('textbox', { name: /^服务地址/ }), {
      target: { value: 'https://x.example/mcp' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('已有名为 files 的 MCP 服务');
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(commands.add_mcp_server).toHaveBeenLastCalledWith({
      name: 'web',
      transport: 'http',
      url: 'https://x.example/mcp',
      headers: {},
      tools: [],
    });
  });

  it('removes a server only once the removal is confirmed', async () => {
    commands.remove_mcp_server.mockResolvedValue(true);
    render(<McpPage />);
    fireEvent.click(await screen.findByRole('button', { name: '删除 files' }));
    const confirm = screen.getByRole('alertdialog', { name: '删除 files' });
    fireEvent.click(within(confirm).getByRole('button', { name: '取消' }));
    expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '删除 files' }));
    fireEvent.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(commands.remove_mcp_server).toHaveBeenCalledWith('files'));
    expect(commands.remove_mcp_server).toHaveBeenCalledTimes(1);
  });

  it('tests a server and lists its tools, or says why it failed', async () => {
    commands.test_mcp_server
      .mockResolvedValueOnce({
        serverName: 't',
        serverVersion: '1',
        protocolVersion: '2025-06-18',
        tools: [
          { name: 'echo', description: '' },
          { name: 'add', description: '' },
        ],
      })
      .mockRejectedValueOnce('无法启动 npx：No such file or directory (os error 2)');
    render(<McpPage />);
    fireEvent.click(await screen.findByRole('button', { name: '测试 files' }));
    expect(await screen.findByTestId('mcp-test-result')).toHaveTextContent('连接成功，可用工具 2 个：echo、add');
    fireEvent.click(screen.getByRole('button', { name: '测试 files' }));
    expect(await screen.findByText(/测试失败：无法启动 npx/)).toBeInTheDocument();
  });
});
