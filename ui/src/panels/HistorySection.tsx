import { useEffect, useState } from 'react';
import { ChevronDown, ChevronRight, History, RotateCcw, TriangleAlert } from 'lucide-react';
import { Spinner } from '../components/Spinner';
import { errorText } from '../lib/bridge';
import { failureText } from '../lib/failure';
import { config_history_diff, list_config_history, restore_config } from '../lib/commands';
import type { HistoryEntry, HistoryFileDiff } from '../lib/types';
import { useTools } from '../state/ToolsProvider';
import { changedPaths, diffLineKind, summaryText, type DiffLineKind } from './historyView';

const lineColours: Record<DiffLineKind, string> = {
  added: 'bg-diff-added/10 text-diff-added',
  removed: 'bg-cyber-error/10 text-cyber-error',
  hunk: 'text-cyber-accent',
  header: 'text-cyber-text-muted',
  context: 'text-cyber-text-secondary',
};

function DiffView({ files }: { files: HistoryFileDiff[] }) {
  const changed = files.filter((file) => file.diff);
  if (changed.length === 0) return <p className="text-[12px] text-cyber-text-muted">这次操作没有改动文件内容。</p>;
  return (
    <div className="space-y-2" data-testid="history-diff">
      {changed.map((file) => (
        <pre
          key={file.path}
          // Lines wrap, so the diff scrolls with the panel and never on its own.
          className="rounded-lg border border-cyber-border bg-cyber-input p-2 font-mono text-[11px] leading-[1.5]"
        >
          {file.diff
            .split('\n')
            .filter((line, i, all) => line || i < all.length - 1)
            .map((line, i) => (
              <div key={i} data-kind={diffLineKind(line)} className={`whitespace-pre-wrap break-words ${lineColours[diffLineKind(line)]}`}>
                {line || ' '}
              </div>
            ))}
        </pre>
      ))}
    </div>
  );
}

type Confirm = { kind: 'restore'; files: string[] } | { kind: 'conflict'; files: string[] };

/** One entry: its line in the list, and when open its diff and the restore with its confirmation. */
function EntryRow({ entry }: { entry: HistoryEntry }) {
  const { showToast, refresh } = useTools();
  const [open, setOpen] = useState(false);
  const [files, setFiles] = useState<HistoryFileDiff[] | null>(null);
  const [confirm, setConfirm] = useState<Confirm | null>(null);
  const [restoring, setRestoring] = useState(false);

  const toggle = async () => {
    setOpen(!open);
    setConfirm(null);
    if (open || files) return;
    try {
      setFiles(await config_history_diff(entry.id));
    } catch (error) {
      showToast({ kind: 'err', msg: failureText('读取改动失败', error) });
    }
  };

  const restore = async (force: boolean) => {
    setRestoring(true);
    try {
      await restore_config(entry.id, force);
      setConfirm(null);
      showToast({ kind: 'ok', msg: `已恢复到 ${entry.time} 之前的版本` });
      await refresh(); // the section reads the list again with the new status
    } catch (error) {
      const text = errorText(error);
      const changed = changedPaths(text);
      if (changed && !force) setConfirm({ kind: 'conflict', files: changed });
      else {
        setConfirm(null);
        showToast({ kind: 'err', msg: failureText('恢复失败', text) });
      }
    } finally {
      setRestoring(false);
    }
  };

  return (
    <li className="rounded-lg border border-cyber-border" data-testid="history-entry">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => void toggle()}
        className="flex w-full items-start gap-2 px-3 py-2 text-left hover:bg-cyber-elevated/50"
      >
        {open ? <ChevronDown size={14} className="mt-0.5 shrink-0" /> : <ChevronRight size={14} className="mt-0.5 shrink-0" />}
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2 text-[12.5px]">
            <span className="font-semibold text-cyber-text">{entry.action}</span>
            <span className="font-mono text-[11px] text-cyber-text-muted" data-testid="history-time">
              {entry.time}
            </span>
          </div>
          <div className="truncate text-[11.5px] text-cyber-text-secondary" data-testid="history-summary">
            {`${summaryText(entry.before)} → ${summaryText(entry.after)}`}
            {!entry.finished && '（未完成）'}
          </div>
        </div>
      </button>
      {open && (
        <div className="space-y-2.5 border-t border-cyber-border p-3">
          {files ? <DiffView files={files} /> : <Spinner size={14} />}
          {confirm ? (
            <div
              className={`space-y-2 rounded-lg border p-2.5 text-[12px] ${
                confirm.kind === 'conflict'
                  ? 'border-cyber-warning/40 bg-cyber-warning/10'
                  : 'border-cyber-border bg-cyber-elevated/50'
              }`}
              role="alertdialog"
              aria-label={confirm.kind === 'conflict' ? '文件已被改动' : '确认恢复'}
            >
              <div className="flex gap-1.5 font-semibold text-cyber-text">
                {confirm.kind === 'conflict' && <TriangleAlert size={14} className="mt-0.5 shrink-0 text-cyber-warning" />}
                {confirm.kind === 'conflict'
                  ? '这些文件在那次操作之后又被改动过，恢复会覆盖这些改动（当前内容会先记入历史）：'
                  : `将把这些文件恢复到「${entry.action}」之前的样子：`}
              </div>
              <ul className="space-y-0.5 font-mono text-[11px] text-cyber-text-secondary">
                {confirm.files.map((file) => (
                  <li key={file} className="break-all">
                    {file}
                  </li>
                ))}
              </ul>
              <div className="flex justify-end gap-2">
                <button
                  type="button"
                  disabled={restoring}
                  onClick={() => setConfirm(null)}
                  className="rounded-lg px-3 py-1.5 text-cyber-text-secondary hover:text-cyber-text disabled:opacity-50"
                >
                  取消
                </button>
                <button
                  type="button"
                  disabled={restoring}
                  onClick={() => void restore(confirm.kind === 'conflict')}
                  className="flex items-center gap-1.5 rounded-lg bg-cyber-accent px-3 py-1.5 font-semibold text-cyber-on-accent hover:bg-cyber-accent-secondary disabled:opacity-50"
                >
                  {restoring && <Spinner size={13} />}
                  {confirm.kind === 'conflict' ? '仍然恢复' : '确认恢复'}
                </button>
              </div>
            </div>
          ) : (
            <button
              type="button"
              onClick={() => setConfirm({ kind: 'restore', files: entry.files })}
              className="flex items-center gap-1.5 rounded-lg border border-cyber-accent/50 px-3 py-1.5 text-[12.5px] font-semibold text-cyber-accent hover:bg-cyber-accent/5"
            >
              <RotateCcw size={13} />
              恢复到此版本
            </button>
          )}
        </div>
      )}
    </li>
  );
}

/**
 * "历史记录" of the tool panel: every recorded change of the tool's files, newest first. The list is
 * read when the section opens, and again whenever the tools' status is refreshed (after an apply or a
 * restore) or another tool is shown; an answer for a tool no longer shown is dropped.
 */
export function HistorySection({ toolId }: { toolId: string }) {
  const { tools } = useTools();
  const [open, setOpen] = useState(false);
  const [entries, setEntries] = useState<HistoryEntry[] | null>(null);
  const [failure, setFailure] = useState('');

  useEffect(() => {
    setEntries(null);
    setFailure('');
  }, [toolId]);

  useEffect(() => {
    if (!open) return;
    let current = true;
    list_config_history(toolId).then(
      (list) => {
        if (!current) return;
        setEntries(list);
        setFailure('');
      },
      (error: unknown) => current && setFailure(errorText(error)),
    );
    return () => {
      current = false;
    };
  }, [toolId, open, tools]);

  return (
    <div data-testid="history-section">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex items-center gap-1.5 text-[12px] text-cyber-text-secondary hover:text-cyber-text"
      >
        <History size={13} />
        历史记录
        {open ? <ChevronDown size={13} /> : <ChevronRight size={13} />}
      </button>
      {open && (
        <div className="mt-2">
          {failure ? (
            <p className="text-[12px] text-cyber-error">{'读取历史记录失败：' + failure}</p>
          ) : !entries ? (
            <Spinner size={14} />
          ) : entries.length === 0 ? (
            <p className="text-[12px] text-cyber-text-muted">还没有记录。每次修改配置前，Orvane 都会先记下原来的文件。</p>
          ) : (
            <ul className="space-y-1.5">
              {entries.map((entry) => (
                <EntryRow key={entry.id} entry={entry} />
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
