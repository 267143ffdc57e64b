import { ShieldCheck, TriangleAlert, Wrench } from 'lucide-react';
import { Spinner } from '../components/Spinner';
import { useTools } from '../state/ToolsProvider';

/** Shown before a launch when the diagnosis found issues that may send the tool elsewhere. */
export function PrecheckDialog() {
  const { precheckIssues, launching, cancelPrecheck, launchAnyway, fixAndLaunch } = useTools();
  if (!precheckIssues || precheckIssues.length === 0) return null;
  const anyFixable = precheckIssues.some((issue) => issue.fixable);

  return (
    <div
      className="modal-layer fixed inset-0 z-50 flex animate-ov-fade items-center justify-center bg-black/40 backdrop-blur-[3px]"
      onClick={(event) => {
        if (event.target === event.currentTarget && !launching) cancelPrecheck();
      }}
    >
      <div
        role="dialog"
        aria-label="启动前检查"
        className="flex max-h-[88%] w-[460px] max-w-[92vw] animate-ov-pop flex-col rounded-[18px] border border-cyber-border bg-cyber-surface shadow-2xl"
      >
        <div className="flex items-center gap-3 border-b border-cyber-border p-5">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-cyber-warning/15">
            <TriangleAlert size={18} className="text-cyber-warning" />
          </div>
          <div className="min-w-0">
            <div className="text-[16px] font-extrabold text-cyber-text">启动前检查</div>
            <div className="text-[12.5px] text-cyber-text-secondary">
              {`发现 ${precheckIssues.length} 项可能导致「连不上 / 连到别处」的问题`}
            </div>
          </div>
        </div>
        <div className="pulse-scroll min-h-0 flex-1 space-y-2.5 p-5">
          {precheckIssues.map((issue) => {
            const high = issue.severity === 'high';
            return (
              <div
                key={issue.id}
                className={`flex gap-2.5 rounded-xl border p-3 ${
                  high
                    ? 'border-cyber-error/40 bg-cyber-error/5'
                    : 'border-cyber-warning/40 bg-cyber-warning/5'
                }`}
              >
                <TriangleAlert
                  size={15}
                  className={`mt-0.5 shrink-0 ${high ? 'text-cyber-error' : 'text-cyber-warning'}`}
                />
                <div className="min-w-0 flex-1">
                  <div className="flex items-center gap-2">
                    <span className="text-[13px] font-bold text-cyber-text">{issue.title}</span>
                    {issue.fixable && (
                      <span className="rounded bg-cyber-accent/10 px-1.5 py-px text-[10.5px] font-bold text-cyber-accent">
                        可修复
                      </span>
                    )}
                  </div>
                  <p className="mt-0.5 break-words text-[12px] text-cyber-text-secondary">{issue.detail}</p>
                </div>
              </div>
            );
          })}
          <div className="flex gap-2 pt-1 text-[12px] text-cyber-text-muted">
            <ShieldCheck size={14} className="mt-0.5 shrink-0" />
            <span>「修复并启动」只动我们管理的工具、不碰其它软件；每项修复前都会自动备份，可随时还原。</span>
          </div>
        </div>
        <div className="flex items-center justify-end gap-2.5 border-t border-cyber-border px-5 py-4">
          <button
            type="button"
            disabled={launching}
            onClick={cancelPrecheck}
            className="rounded-lg px-3 py-2 text-[13px] text-cyber-text-secondary hover:text-cyber-text disabled:opacity-50"
          >
            取消
          </button>
          <button
            type="button"
            disabled={launching}
            onClick={() => void launchAnyway()}
            className="rounded-lg border border-cyber-border px-3.5 py-2 text-[13px] text-cyber-text hover:bg-cyber-elevated disabled:opacity-50"
          >
            仍然启动
          </button>
          {anyFixable && (
            <button
              type="button"
              disabled={launching}
              onClick={() => void fixAndLaunch()}
              className="flex items-center gap-1.5 rounded-lg bg-cyber-accent px-3.5 py-2 text-[13px] font-semibold text-white hover:bg-cyber-accent-secondary disabled:opacity-50"
            >
              {launching ? <Spinner size={14} /> : <Wrench size={14} />}
              修复并启动
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
