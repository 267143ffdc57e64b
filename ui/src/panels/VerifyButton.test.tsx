import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VerifyResult } from '../lib/types';
import { ToolsProvider, useTools } from '../state/ToolsProvider';
import { fakeNative, runtimeState, toolStatus } from '../test/fakeNative';
import { ToolDetailPanel } from './ToolDetailPanel';

const tools = [
  toolStatus('codex', { name: 'Codex CLI' }),
  toolStatus('openclaw', { name: 'OpenClaw', category: 'Agents' }),
  toolStatus('claudedesktop', { name: 'Claude 桌面端', category: 'Desktop' }),
  toolStatus('vscode', { name: 'VS Code', category: 'IDE', noModelConfig: true }),
];
let verify: (toolId: string) => Promise<VerifyResult>;
let native: ReturnType<typeof fakeNative>;

function Select() {
  const { selectTool } = useTools();
  return (
    <>
      {tools.map((tool) => (
        <button key={tool.id} type="button" onClick={() => selectTool(tool.id)}>{`select ${tool.id}`}</button>
      ))}
    </>
  );
}

async function openPanel(toolId: string) {
  render(
    <ToolsProvider>
      <Select />
      <ToolDetailPanel />
    </ToolsProvider>,
  );
  await waitFor(() => expect(native.commands()).toContain('get_tool_runtime_state'));
  act(() => fireEvent.click(screen.getByRole('button', { name: `select ${toolId}` })));
}

const panel = () => screen.getByTestId('tool-detail-panel');

describe('"验证" in the tool panel', () => {
  beforeEach(() => {
    native = fakeNative({
      get_tool_runtime_state: () => runtimeState(tools),
      tool_env_conflicts: () => [],
      verify_tool: ({ toolId }) => verify(toolId as string),
    });
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
  });
  afterEach(() => vi.useRealTimers());

  it('runs the selected tool, counts the seconds while it runs and shows what it answered', async () => {
    let answer: (result: VerifyResult) => void = () => undefined;
    verify = () => new Promise((resolve) => (answer = resolve));
    await openPanel('codex');

    fireEvent.click(screen.getByRole('button', { name: '验证' }));
    expect(native.callsOf('verify_tool')).toEqual([{ toolId: 'codex' }]);
    await act(async () => vi.advanceTimersByTime(3000));
    expect(panel()).toHaveTextContent('验证中… 3 秒');
    expect(screen.getByTitle('按写好的配置真实运行一次工具，确认它能回答')).toBeDisabled();

    await act(async () => answer({ ok: true, seconds: 3.24, reply: ['799'], reason: null, serverMessage: null, lastLines: [] }));
    expect(panel()).toHaveTextContent('验证通过（3.2 秒）');
    expect(panel()).toHaveTextContent('工具的回复：799');
    expect(screen.getByRole('button', { name: '验证' })).toBeEnabled();
  });

  it.each([
    [
      'a failed run: its reason, the relay\'s own words and the tool\'s last lines',
      async () => ({
        ok: false,
        seconds: 1,
        reply: [],
        reason: '密钥无效',
        serverMessage: '无效的令牌',
        lastLines: ['Failed to authenticate. API Error: 401 无效的令牌'],
      }),
      ['验证未通过：密钥无效（1.0 秒）', '接口返回：无效的令牌', '工具最后的输出：Failed to authenticate. API Error: 401 无效的令牌'],
    ],
    ['a command that fails', async () => Promise.reject('验证失败: 任务被取消'), ['验证失败: 任务被取消']], // said once
  ])('shows %s', async (_name, run, texts) => {
    verify = run as () => Promise<VerifyResult>;
    await openPanel('openclaw');
    fireEvent.click(screen.getByRole('button', { name: '验证' }));
    for (const text of texts) await waitFor(() => expect(panel()).toHaveTextContent(text));
  });

  it.each(['claudedesktop', 'vscode'])('is not offered for %s, which has no window-less form', async (toolId) => {
    await openPanel(toolId);
    expect(screen.getByRole('button', { name: '启动工具' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '验证' })).not.toBeInTheDocument();
  });
});
