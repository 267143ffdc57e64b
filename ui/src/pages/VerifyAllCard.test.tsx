import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import type { VerifyResult } from '../lib/types';
import { ToolsProvider } from '../state/ToolsProvider';
import { fakeNative, runtimeState, toolStatus } from '../test/fakeNative';
import { StatusOverviewPage } from './StatusOverviewPage';

const tools = [
  toolStatus('claude', { name: 'Claude Code', configured: true }),
  toolStatus('gemini', { name: 'Gemini CLI' }),
  toolStatus('codex', { name: 'Codex CLI', configured: true }),
  toolStatus('claudedesktop', { name: 'Claude 桌面端', category: 'Desktop', configured: true }),
];

describe('verifying every connected tool from the overview', () => {
  let pending: { toolId: string; answer: (result: VerifyResult) => void }[];
  let native: ReturnType<typeof fakeNative>;
  beforeEach(() => {
    pending = [];
    native = fakeNative({
      get_tool_runtime_state: () => runtimeState(tools),
      verify_tool: ({ toolId }) =>
        new Promise<VerifyResult>((answer) => pending.push({ toolId: toolId as string, answer })),
    });
  });

  it('runs the connected tools one at a time, each with its own result row', async () => {
    render(
      <ToolsProvider>
        <StatusOverviewPage />
      </ToolsProvider>,
    );
    const start = await screen.findByRole('button', { name: '验证已接入的工具（3）' });
    fireEvent.click(start);
    await waitFor(() => expect(pending.map((p) => p.toolId)).toEqual(['claude']));
    const row = (id: string) => screen.getByTestId(`verify-row-${id}`);
    expect(row('claude')).toHaveTextContent('验证中…');
    expect(row('codex')).toHaveTextContent('等待验证');
    expect(screen.queryByTestId('verify-row-gemini')).not.toBeInTheDocument();
    expect(start).toBeDisabled();

    await act(async () => pending[0]!.answer({ ok: true, seconds: 2, reply: ['PONG'], reason: null, serverMessage: null, lastLines: [] }));
    await waitFor(() => expect(pending.map((p) => p.toolId)).toEqual(['claude', 'codex']));
    expect(row('claude')).toHaveTextContent('验证通过（2.0 秒）');
    await act(async () =>
      pending[1]!.answer({ ok: false, seconds: 4.5, reply: [], reason: '模型不存在', serverMessage: null, lastLines: ['404'] }),
    );
    await waitFor(() => expect(pending).toHaveLength(3));
    await act(async () =>
      pending[2]!.answer({ ok: false, seconds: 0, reply: [], reason: '该工具不支持自动验证', serverMessage: null, lastLines: [] }),
    );

    expect(row('codex')).toHaveTextContent('验证未通过：模型不存在（4.5 秒）');
    expect(row('claudedesktop')).toHaveTextContent('验证未通过：该工具不支持自动验证');
    expect(native.callsOf('verify_tool')).toEqual([
      { toolId: 'claude' },
      { toolId: 'codex' },
      { toolId: 'claudedesktop' },
    ]);
    expect(start).toBeEnabled();
  });
});
