import { ShieldCheck, TriangleAlert, Wrench } from 'lucide-react';
import type { ReactNode } from 'react';
import { Modal, ModalTitle } from '../components/Modal';
import { Spinner } from '../components/Spinner';
import type { DiagnoseIssue } from '../lib/types';
import { blocksLaunch, type RepairResult } from '../state/repairs';
import { useTools } from '../state/ToolsProvider';
import { RepairResultLine } from './RepairResultLine';

const backupNote = '重置配置只动这个工具的配置文件、不碰其它软件；重置前会自动备份，可随时还原。';
const installNote = '运行环境会在新的终端窗口里安装，装好后 Orvane 会自动重新检测，之后再点「启动工具」。';

/**
 * Shown before a launch when something would break it: a missing or old runtime, or the tool's broken
 * configuration. The tool's overriding variables are listed too, as not affecting a launch from Orvane.
 */
export function PrecheckDialog() {
  const {
    precheckIssues,
    launching,
    repairing,
    repairResults,
    cancelPrecheck,
    launchAnyway,
    fixAndLaunch,
    repairIssue,
  } = useTools();
  if (!precheckIssues || precheckIssues.length === 0) return null;
  // The configuration first: a file that does not parse is certain to stop the tool.
  const blocking = precheckIssues
    .filter(blocksLaunch)
    .sort((a, b) => Number(b.kind === 'config') - Number(a.kind === 'config'));
  const variables = precheckIssues.filter((issue) => !blocksLaunch(issue));
  const installs = blocking.some((issue) => issue.kind === 'runtime' && issue.fixable);
  const resets = blocking.some((issue) => issue.kind === 'config' && issue.fixable);
  // Each repair that the button runs is described.
  const notes = [resets && backupNote, installs && installNote].filter(Boolean).join('');
  const anyFixable = blocking.some((issue) => issue.fixable);
  const busy = launching || repairing !== null;

  return (
    <Modal
      open
      onClose={cancelPrecheck}
      closable={!launching}
      layerClass="z-50 bg-black/40 backdrop-blur-[3px]"
      boxClass="max-h-[calc(100%-1rem)] w-[480px] max-w-[94vw] rounded-[18px]"
    >
      <div className="flex items-center gap-3 border-b border-cyber-border px-5 py-3.5">
        <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-cyber-warning/15">
          <TriangleAlert size={18} className="text-cyber-warning" />
        </div>
        <div className="min-w-0">
          <ModalTitle className="text-[16px] font-extrabold text-cyber-text">启动前检查</ModalTitle>
          <div className="text-[12.5px] text-cyber-text-secondary">
            {`发现 ${blocking.length} 项会影响这次启动的问题`}
          </div>
        </div>
      </div>
      <div className="pulse-scroll min-h-0 flex-1 space-y-2.5 p-5">
        {blocking.map((issue) => (
          <IssueRow key={issue.id} issue={issue} result={repairResults[issue.id]} />
        ))}
        {variables.length > 0 && (
          <div className="space-y-2 pt-1" data-testid="precheck-variables">
            <div className="text-[13px] font-bold text-cyber-text">环境变量不影响从 Orvane 启动</div>
            <p className="text-[12px] text-cyber-text-secondary">
              从 Orvane 启动时会自动屏蔽这些变量，这次启动不受影响；但你自己打开的终端仍会用到它们，需要时可逐个清除。
            </p>
            {variables.map((issue) => {
              const result = repairResults[issue.id];
              return (
                <IssueRow key={issue.id} issue={issue} result={result}>
                  {/* A variable only an administrator can remove offers no button; the row stays a warning. */}
                  <>
                    {issue.fixable && (
                      <button
                        type="button"
                        disabled={busy || result?.ok === true}
                        onClick={() => void repairIssue(issue.id)}
                        className="flex shrink-0 items-center gap-1 self-start rounded-lg border border-cyber-border px-2.5 py-1 text-[12px] font-semibold text-cyber-text hover:bg-cyber-elevated disabled:opacity-50"
                      >
                        {repairing === issue.id && <Spinner size={12} />}
                        {issue.fixLabel}
                      </button>
                    )}
                  </>
                </IssueRow>
              );
            })}
          </div>
        )}
        <div className="flex gap-2 pt-1 text-[12px] text-cyber-text-muted">
          <ShieldCheck size={14} className="mt-0.5 shrink-0" />
          <span>{notes || backupNote}</span>
        </div>
      </div>
      <div className="flex flex-nowrap items-center justify-end gap-2.5 border-t border-cyber-border px-5 py-3">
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
          disabled={busy}
          onClick={() => void launchAnyway()}
          className="rounded-lg border border-cyber-border px-3.5 py-2 text-[13px] text-cyber-text hover:bg-cyber-elevated disabled:opacity-50"
        >
          仍然启动
        </button>
        {anyFixable && (
          <button
            type="button"
            disabled={busy}
            onClick={() => void fixAndLaunch()}
            className="flex items-center gap-1.5 rounded-lg bg-cyber-accent px-3.5 py-2 text-[13px] font-semibold text-cyber-on-accent hover:bg-cyber-accent-secondary disabled:opacity-50"
          >
            {launching ? <Spinner size={14} /> : <Wrench size={14} />}
            {installs ? '修复' : '修复并启动'}
          </button>
        )}
      </div>
    </Modal>
  );
}

function IssueRow({
  issue,
  result,
  children,
}: {
  issue: DiagnoseIssue;
  result?: RepairResult;
  children?: ReactNode;
}) {
  // A variable never blocks this launch: it is shown as a warning, with its own button.
  const high = issue.severity === 'high' && !children;
  return (
    <div
      data-testid={`precheck-issue-${issue.id}`}
      className={`flex gap-2.5 rounded-xl border p-3 ${
        high ? 'border-cyber-error/40 bg-cyber-error/5' : 'border-cyber-warning/40 bg-cyber-warning/5'
      }`}
    >
      <TriangleAlert size={15} className={`mt-0.5 shrink-0 ${high ? 'text-cyber-error' : 'text-cyber-warning'}`} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="text-[13px] font-bold text-cyber-text">{issue.title}</span>
          {issue.fixable && !children && (
            <span className="rounded bg-cyber-accent/10 px-1.5 py-px text-[10.5px] font-bold text-cyber-accent-text">
              可修复
            </span>
          )}
        </div>
        <p className="mt-0.5 break-words text-[12px] text-cyber-text-secondary">{issue.detail}</p>
        {result && <RepairResultLine result={result} />}
      </div>
      {children}
    </div>
  );
}
