import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { RuntimeState, ToolStatus } from '../lib/types';
import { ToolsProvider, useTools } from '../state/ToolsProvider';
import { ToolDetailPanel } from './ToolDetailPanel';

const commands = vi.hoisted(() => ({
  get_app_settings: vi.fn(async () => (await import('../test/fakeNative')).appSettings()),
  get_tool_catalogue: vi.fn(async () => (await import('../test/catalogue')).toolCatalogue),
  get_tool_runtime_state: vi.fn<() => Promise<RuntimeState>>(),
  load_saved_keys: vi.fn(async () => null),
  save_saved_keys: vi.fn(async () => true as const),
  tool_env_conflicts: vi.fn<(toolId: string) => Promise<string[]>>(),
  repair: vi.fn<(issueId: string) => Promise<string>>(),
  uninstall_tool: vi.fn<(toolId: string) => Promise<true>>(),
  is_tool_installed: vi.fn(),
  diagnose: vi.fn(async () => []),
  apply_tool_profile: vi.fn(),
  launch_tool: vi.fn(),
  open_url: vi.fn(),
  open_tool_config_folder: vi.fn(),
  open_system_permissions: vi.fn(),
}));
vi.mock('../lib/commands', () => ({ found_key: async () => null, ...commands }));
vi.mock('../lib/pricingModels', () => ({ loadPricingModels: async () => null }));

const status = (id: string, name: string, patch: Partial<ToolStatus> = {}): ToolStatus => ({
  id,
  name,
  category: 'CLI Code',
  installed: true,
  installedPath: `/usr/bin/${id}`,
  configPath: `/home/u/.${id}/config`,
  version: '1.0.0',
  currentModel: '',
  configured: false,
  noModelConfig: false,
  hasOfficial: false,
  statusText: '已安装，未启用',
  chosenPath: null,
  chosenPathMissing: false,
  configError: '',
  ...patch,
});

const tools = [
  status('codex', 'Codex CLI'),
  status('claude', 'Claude Code', { version: null, configPath: '' }),
  status('vscode', 'VS Code', { category: 'IDE', noModelConfig: true, statusText: '已安装' }),
];

/** Buttons that select a tool, the current toast and how many tools the catalogue has, beside the panel. */
function Probe() {
  const { selectTool, toast, catalogue } = useTools();
  return (
    <>
      {tools.map((tool) => (
        <button key={tool.id} type="button" onClick={() => selectTool(tool.id)}>{`select ${tool.id}`}</button>
      ))}
      <output data-testid="toast">{toast?.msg ?? ''}</output>
      <output data-testid="catalogue-size">{catalogue.length}</output>
    </>
  );
}

async function renderPanel() {
  render(
    <ToolsProvider>
      <Probe />
      <ToolDetailPanel />
    </ToolsProvider>,
  );
  await waitFor(() => expect(commands.get_tool_runtime_state).toHaveBeenCalled());
  await waitFor(() => expect(screen.getByTestId('catalogue-size')).not.toHaveTextContent(/^0$/));
}

// The probe's buttons lie outside the open dialog, hidden from assistive technology: found by text.
const select = (id: string) => act(() => fireEvent.click(screen.getByText(`select ${id}`)));

describe('ToolDetailPanel', () => {
  beforeEach(() => {
    for (const fn of Object.values(commands)) fn.mockClear();
    commands.get_tool_runtime_state.mockResolvedValue({ relayBaseUrl: 'http://127.0.0.1:1/v1', tools });
    commands.tool_env_conflicts.mockReset().mockResolvedValue([]);
    commands.repair.mockReset().mockResolvedValue('已修复');
    commands.uninstall_tool.mockReset();
  });

  it('asks for a confirmation before uninstalling and reports a refusal', async () => {
    commands.uninstall_tool.mockRejectedValue('仅 Windows 支持');
    await renderPanel();
    await select('codex');
    const button = () => screen.getByTitle('只卸载该工具本身，不会动 Node/Python 等运行环境');

    fireEvent.click(button());
    expect(button()).toHaveTextContent('确认卸载？');
    expect(commands.uninstall_tool).not.toHaveBeenCalled();

    fireEvent.click(button());
    await waitFor(() => expect(screen.getByTestId('toast')).toHaveTextContent('卸载失败：仅 Windows 支持'));
    expect(commands.uninstall_tool).toHaveBeenCalledWith('codex');
    expect(button()).toHaveTextContent(/^卸载$/);
    expect(screen.getByTestId('tool-detail-panel')).toBeInTheDocument();
  });

  it('forgets a pending confirmation when another tool is selected', async () => {
    await renderPanel();
    await select('codex');
    fireEvent.click(screen.getByText('卸载'));
    expect(screen.getByText('确认卸载？')).toBeInTheDocument();
    await select('claude');
    expect(screen.getByText('卸载')).toBeInTheDocument();
  });

  it('clears each variable on its own and shows every answer, a failure as a failure', async () => {
    commands.tool_env_conflicts.mockResolvedValueOnce(['OPENAI_API_KEY', 'OPENAI_BASE_URL']);
    commands.tool_env_conflicts.mockResolvedValueOnce(['OPENAI_BASE_URL']);
    commands.tool_env_conflicts.mockResolvedValueOnce(['OPENAI_BASE_URL']);
    commands.repair
      .mockResolvedValueOnce('已注释 OPENAI_API_KEY 的定义（~/.zshrc 第 3 行）')
      .mockRejectedValueOnce('OPENAI_BASE_URL 还定义在 /etc/environment 第 2 行');
    await renderPanel();
    await select('codex');

    const warning = await screen.findByTestId('conflict-warning');
    expect(warning).toHaveTextContent('你电脑里设了 OPENAI_API_KEY、OPENAI_BASE_URL。从 Orvane 启动时会自动屏蔽它们');
    const clearButton = (name: string) => within(screen.getByTestId(`conflict-${name}`)).getByRole('button', { name: '清除' });

    fireEvent.click(clearButton('OPENAI_API_KEY'));
    await waitFor(() =>
      expect(screen.getByTestId('conflict-OPENAI_API_KEY')).toHaveTextContent('已注释 OPENAI_API_KEY 的定义（~/.zshrc 第 3 行）'),
    );
    expect(within(screen.getByTestId('conflict-OPENAI_API_KEY')).queryByRole('button')).not.toBeInTheDocument();

    fireEvent.click(clearButton('OPENAI_BASE_URL'));
    const failed = await within(screen.getByTestId('conflict-OPENAI_BASE_URL')).findByTestId('repair-result');
    expect(failed).toHaveTextContent('清除失败：OPENAI_BASE_URL 还定义在 /etc/environment 第 2 行');
    expect(failed).toHaveAttribute('data-ok', 'false');
    expect(clearButton('OPENAI_BASE_URL')).toBeEnabled();
    expect(commands.repair.mock.calls).toEqual([['env:OPENAI_API_KEY'], ['env:OPENAI_BASE_URL']]);
  });

  it('drops a conflict answer that arrives after another tool was selected', async () => {
    let answerCodex: (names: string[]) => void = () => undefined;
    commands.tool_env_conflicts.mockImplementation((toolId) =>
      toolId === 'codex' ? new Promise((resolve) => (answerCodex = resolve)) : Promise.resolve([]),
    );
    await renderPanel();
    await select('codex');
    await select('claude');
    await act(async () => answerCodex(['OPENAI_API_KEY']));
    expect(screen.queryByTestId('conflict-warning')).not.toBeInTheDocument();
  });

  it('shows dashes for a missing version and configuration path', async () => {
    await renderPanel();
    await select('claude');
    expect(screen.getByText('版本 - · -')).toBeInTheDocument();
    expect(screen.queryByText('接入线路')).toBeInTheDocument();
  });

  it('leads an editor to its tutorial instead of key and model fields', async () => {
    await renderPanel();
    await select('vscode');
    expect(screen.getByRole('button', { name: '查看完整配置教程（共 6 步）' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '官网' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '仅修改配置' })).not.toBeInTheDocument();
    expect(screen.queryByPlaceholderText('粘贴你的密钥')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: '启动工具' })).toBeEnabled();
  });
});
