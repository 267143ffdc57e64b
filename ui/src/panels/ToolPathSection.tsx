import { useEffect, useState } from 'react';
import { FolderSearch, RotateCcw, TriangleAlert } from 'lucide-react';
import { errorText } from '../lib/bridge';
import { forget_tool_path, set_tool_path } from '../lib/commands';
import type { ToolStatus } from '../lib/types';
import { Spinner } from '../components/Spinner';
import { useTools } from '../state/ToolsProvider';

/**
 * Where a command-line tool runs from. A tool Orvane cannot find (a custom prefix, a wrapper, a renamed
 * program) gets its executable here ("指定路径"); the core checks that it runs before it remembers it,
 * and "恢复自动检测" forgets it.
 */
export function ToolPathSection({ toolId, status }: { toolId: string; status: ToolStatus | undefined }) {
  const { showToast, refresh } = useTools();
  const [editing, setEditing] = useState(false);
  const [path, setPath] = useState('');
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    setEditing(false);
    setPath('');
  }, [toolId]);

  const chosen = status?.chosenPath ?? null;
  const missing = status?.chosenPathMissing === true;

  const save = async () => {
    setBusy(true);
    try {
      await set_tool_path(toolId, path.trim());
      showToast({ kind: 'ok', msg: '已指定路径，之后检测、启动和验证都用它' });
      setEditing(false);
      await refresh();
    } catch (error) {
      showToast({ kind: 'err', msg: '指定路径失败：' + errorText(error) });
    } finally {
      setBusy(false);
    }
  };

  const forget = async () => {
    setBusy(true);
    try {
      await forget_tool_path(toolId);
      showToast({ kind: 'ok', msg: '已恢复自动检测' });
      await refresh();
    } catch (error) {
      showToast({ kind: 'err', msg: '恢复失败：' + errorText(error) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="rounded-xl border border-cyber-border bg-cyber-elevated/50 p-3.5" data-testid="tool-path">
      <div className="flex items-center gap-2">
        <span className="shrink-0 text-[13px] font-bold text-cyber-text">程序位置</span>
        {chosen && !missing && (
          <span className="shrink-0 rounded bg-cyber-accent/10 px-1.5 py-px text-[11px] font-bold text-cyber-accent">
            已指定
          </span>
        )}
        <span className="min-w-0 flex-1 truncate font-mono text-[11.5px] text-cyber-text-secondary" title={chosen ?? status?.installedPath ?? ''}>
          {chosen ?? status?.installedPath ?? '未找到'}
        </span>
      </div>
      {missing && (
        <p className="mt-2 flex items-center gap-1.5 text-[12px] text-cyber-warning" role="alert">
          <TriangleAlert size={13} className="shrink-0" />
          指定的路径已不存在：请重新指定，或恢复自动检测。
        </p>
      )}
      {editing ? (
        <form
          className="mt-2.5 flex items-center gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            if (!busy && path.trim() !== '') void save();
          }}
        >
          <input
            autoFocus
            aria-label="可执行文件的完整路径"
            value={path}
            onChange={(event) => setPath(event.target.value)}
            placeholder="例如 /opt/tools/bin/claude"
            spellCheck={false}
            className="min-w-0 flex-1 rounded-lg border border-cyber-border bg-cyber-input px-2.5 py-1.5 font-mono text-[12px] text-cyber-text placeholder:text-cyber-text-muted"
          />
          <button
            type="submit"
            disabled={busy || path.trim() === ''}
            className="flex shrink-0 items-center gap-1 rounded-lg bg-cyber-accent px-3 py-1.5 text-[12px] font-semibold text-white disabled:opacity-50"
          >
            {busy && <Spinner size={12} />}
            保存
          </button>
          <button
            type="button"
            disabled={busy}
            onClick={() => setEditing(false)}
            className="shrink-0 px-1.5 text-[12px] text-cyber-text-secondary hover:text-cyber-text"
          >
            取消
          </button>
        </form>
      ) : (
        <div className="mt-2.5 flex items-center gap-2">
          <button
            type="button"
            disabled={busy}
            onClick={() => {
              setPath(chosen ?? '');
              setEditing(true);
            }}
            className="flex items-center gap-1 rounded-lg border border-cyber-border px-2.5 py-1 text-[12px] font-semibold text-cyber-text hover:bg-cyber-elevated disabled:opacity-50"
          >
            <FolderSearch size={13} />
            指定路径
          </button>
          {chosen && (
            <button
              type="button"
              disabled={busy}
              onClick={() => void forget()}
              className="flex items-center gap-1 rounded-lg border border-cyber-border px-2.5 py-1 text-[12px] font-semibold text-cyber-text hover:bg-cyber-elevated disabled:opacity-50"
            >
              {busy ? <Spinner size={12} /> : <RotateCcw size={13} />}
              恢复自动检测
            </button>
          )}
        </div>
      )}
    </div>
  );
}
