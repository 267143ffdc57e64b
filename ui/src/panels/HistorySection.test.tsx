import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { HistoryEntry } from '../lib/types';
import { ToolsProvider, useTools } from '../state/ToolsProvider';
import { fakeNative } from '../test/fakeNative';
import { settle } from '../test/renderTools';
import { HistorySection } from './HistorySection';
import { CHANGED_SINCE } from './historyView';

const files = ['/home/u/.codex/auth.json', '/home/u/.codex/config.toml'];

const entry = (id: string, patch: Partial<HistoryEntry> = {}): HistoryEntry => ({
  id,
  time: '2026-12-16 17:01:45',
  toolId: 'codex',
  action: '接入澄岚中转',
  model: 'gpt-5.5',
  route: 'relay',
  files,
  before: { route: 'official', model: 'gpt-5.4' },
  after: { route: 'relay', model: 'gpt-5.5' },
  finished: true,
  ...patch,
});

const diff =
  '--- /home/u/.codex/config.toml\n+++ /home/u/.codex/config.toml\n@@ -1,2 +1,2 @@\n-model = "gpt-5.4"\n+model = "gpt-5.5"\n model_provider = "ov"\n';

function ToastLine() {
  const { toast } = useTools();
  return <output data-testid="toast">{toast?.msg ?? ''}</output>;
}

async function openHistory(native: ReturnType<typeof fakeNative>) {
  render(
    <ToolsProvider>
      <ToastLine />
      <HistorySection toolId="codex" />
    </ToolsProvider>,
  );
  await settle();
  expect(native.callsOf('list_config_history')).toEqual([]);
  fireEvent.click(screen.getByRole('button', { name: '历史记录' }));
  await settle();
}

async function openFirstEntry() {
  fireEvent.click(screen.getAllByTestId('history-entry')[0]!.querySelector('button')!);
  await settle();
}

describe('HistorySection', () => {
  it('lists the entries when opened and shows an entry’s diff with coloured lines', async () => {
    const native = fakeNative({
      list_config_history: () => [entry('2', { action: '接入官方接口', before: { route: '', model: '' } }), entry('1')],
      config_history_diff: () => [
        { path: files[0], diff: '' },
        { path: files[1], diff },
      ],
    });
    await openHistory(native);
    expect(native.callsOf('list_config_history')).toEqual([{ toolId: 'codex' }]);
    const rows = screen.getAllByTestId('history-entry');
    expect(rows.map((row) => within(row).getByTestId('history-summary').textContent)).toEqual([
      '未配置 → 澄岚中转 · gpt-5.5',
      '官方接口 · gpt-5.4 → 澄岚中转 · gpt-5.5',
    ]);
    expect(rows[0]).toHaveTextContent('接入官方接口2026-12-16 17:01:45');

    await openFirstEntry();
    expect(native.callsOf('config_history_diff')).toEqual([{ entryId: '2' }]);
    const lines = [...screen.getByTestId('history-diff').querySelectorAll('[data-kind]')];
    expect(lines.map((line) => [line.getAttribute('data-kind'), line.textContent])).toEqual([
      ['header', '--- /home/u/.codex/config.toml'],
      ['header', '+++ /home/u/.codex/config.toml'],
      ['hunk', '@@ -1,2 +1,2 @@'],
      ['removed', '-model = "gpt-5.4"'],
      ['added', '+model = "gpt-5.5"'],
      ['context', ' model_provider = "ov"'],
    ]);
  });

  // Each case: what restore_config answers to each call, which calls are made, and the toast.
  const restoreCases: { name: string; answers: (string | true)[]; forced: boolean[]; toast: string }[] = [
    { name: 'restores after the confirmation', answers: [true], forced: [false], toast: '已恢复到 2026-12-16 17:01:45 之前的版本' },
    {
      name: 'asks again before forcing over files changed since',
      answers: [`${CHANGED_SINCE}${files[1]}`, true],
      forced: [false, true],
      toast: '已恢复到 2026-12-16 17:01:45 之前的版本',
    },
    { name: 'reports a failed write', answers: ['写入失败: 磁盘已满'], forced: [false], toast: '恢复失败：写入失败: 磁盘已满' },
  ];
  it.each(restoreCases)('$name', async ({ answers, forced, toast }) => {
    const replies = [...answers];
    const native = fakeNative({
      list_config_history: () => [entry('1')],
      config_history_diff: () => [{ path: files[1], diff }],
      restore_config: () => {
        const reply = replies.shift();
        if (reply !== true) throw reply;
        return true;
      },
    });
    await openHistory(native);
    await openFirstEntry();
    fireEvent.click(screen.getByRole('button', { name: '恢复到此版本' }));
    const confirm = screen.getByRole('alertdialog', { name: '确认恢复' });
    expect(within(confirm).getAllByRole('listitem').map((item) => item.textContent)).toEqual(files);
    expect(native.callsOf('restore_config')).toEqual([]);

    fireEvent.click(within(confirm).getByRole('button', { name: '确认恢复' }));
    await settle();
    if (forced.length > 1) {
      const conflict = screen.getByRole('alertdialog', { name: '文件已被改动' });
      expect(within(conflict).getAllByRole('listitem').map((item) => item.textContent)).toEqual([files[1]]);
      expect(screen.getByTestId('toast')).toHaveTextContent('');
      await act(async () => fireEvent.click(within(conflict).getByRole('button', { name: '仍然恢复' })));
      await settle();
    }
    expect(native.callsOf('restore_config')).toEqual(forced.map((force) => ({ entryId: '1', force })));
    expect(screen.getByTestId('toast')).toHaveTextContent(toast);
    const succeeded = answers.at(-1) === true;
    // A restore refreshes the tools' status and the list; a failure leaves both as they were.
    expect(native.callsOf('get_tool_runtime_state').length).toBe(succeeded ? 2 : 1);
    expect(native.callsOf('list_config_history').length).toBe(succeeded ? 2 : 1);
  });
});
