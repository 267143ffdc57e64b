import { useEffect, useRef } from 'react';
import { BookOpen, Info, TriangleAlert, X } from 'lucide-react';
import { fillTutorial, runsInTerminal } from '../data/tools';
import { Hint } from '../components/Hint';
import { Modal, ModalTitle } from '../components/Modal';
import { ToolLogo } from '../components/ToolLogo';
import { verifySummary, VerifyOutcomeView } from '../components/VerifyOutcomeView';
import type { ToolStatus } from '../lib/types';
import { useTools } from '../state/ToolsProvider';
import { useVerification, type VerifyOutcome } from '../state/useVerification';
import { ConflictWarning } from './ConflictWarning';
import { HistorySection } from './HistorySection';
import { PanelFooter } from './PanelFooter';
import { ProfileFields } from './ProfileFields';
import { ToolPathSection } from './ToolPathSection';
import { useConflicts } from './useConflicts';

/** The configuration file that does not parse: where, the parser's line, and what a write does to it. */
export function BrokenConfigNotice({ status }: { status: ToolStatus }) {
  return (
    <div className="flex gap-2.5 rounded-xl border border-cyber-error/40 bg-cyber-error/5 p-3.5" data-testid="broken-config" role="note">
      <TriangleAlert size={16} className="mt-0.5 shrink-0 text-cyber-error" />
      <div className="min-w-0 space-y-1">
        <div className="text-[13px] font-bold text-cyber-text">配置文件有误，工具读不了它</div>
        <p className="break-all font-mono text-[12px] text-cyber-text-secondary">{`${status.configPath} ${status.configError}`}</p>
        <p className="text-[12px] text-cyber-text-secondary">
          写入配置会用新内容替换整个文件，你在里面的其它设置会一并丢失；原文件会先存进下方「历史记录」，可随时恢复。
        </p>
      </div>
    </div>
  );
}

const settled = (outcome: VerifyOutcome | undefined) => outcome?.state === 'done' || outcome?.state === 'failed';

export function ToolDetailPanel() {
  const {
    selectedTool,
    selectedToolStatus: status,
    selectedDefinition: definition,
    relayBaseUrl,
    closeTool,
    openTutorial,
    showToast,
  } = useTools();
  const shownTool = definition ? selectedTool : null;
  const { conflicts, results, clearing, clear } = useConflicts(shownTool ?? null);
  const verification = useVerification();
  const outcome = definition ? verification.outcomes[definition.id] : undefined;
  const resultBox = useRef<HTMLDivElement>(null);
  const lastOutcome = useRef(outcome);

  // A verification that just ended shows where the user looks: its result scrolls into view and the
  // toast line says it too.
  useEffect(() => {
    const before = lastOutcome.current;
    lastOutcome.current = outcome;
    if (!outcome || !settled(outcome) || before === outcome || settled(before)) return;
    resultBox.current?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
    const passed = outcome.state === 'done' && outcome.result.ok;
    showToast({ kind: passed ? 'ok' : 'err', msg: verifySummary(outcome, 0) });
  }, [outcome, showToast]);

  if (!shownTool || !definition) return null;

  const noConfig = definition.noModelConfig === true;
  const tutorial = noConfig && definition.tutorial ? fillTutorial(definition.tutorial, relayBaseUrl) : undefined;
  // Only command-line tools and agents can answer a prompt without a window.
  const verifiable = runsInTerminal(definition.category);
  const version = `版本 ${status?.version || '-'}`;
  const path = status?.configPath || '-';

  return (
    <Modal
      open
      onClose={closeTool}
      testId="tool-detail-panel"
      layerClass="z-40 bg-black/40 backdrop-blur-[3px]"
      boxClass="max-h-[calc(100%-1rem)] w-[520px] max-w-[94vw] rounded-[18px]"
    >
      <div className="flex items-center gap-3 border-b border-cyber-border px-5 py-3.5">
        <div className="icon-tile flex h-11 w-11 shrink-0 items-center justify-center rounded-[11px]">
          <ToolLogo id={definition.id} className="h-7 w-7" />
        </div>
        <div className="min-w-0 flex-1">
          <ModalTitle className="truncate text-[18px] font-extrabold text-cyber-text">
            {status?.name || definition.name}
          </ModalTitle>
          {noConfig ? (
            <div className="truncate text-[12px] text-cyber-text-secondary">{definition.desc}</div>
          ) : (
            // Cut to the panel's width; the whole path shows in the tooltip, on hover or on focus.
            <Hint text={path}>
              <div tabIndex={0} className="truncate font-mono text-[11px] text-cyber-text-muted" data-testid="panel-subtitle">
                {`${version} · ${path}`}
              </div>
            </Hint>
          )}
        </div>
        {status?.configured && (
          <span className="shrink-0 rounded-full bg-cyber-accent/10 px-2 py-0.5 text-[11px] font-bold text-cyber-accent-text">
            已接入
          </span>
        )}
        {status?.configError && (
          <span className="shrink-0 rounded-full bg-cyber-error/10 px-2 py-0.5 text-[11px] font-bold text-cyber-error">
            配置文件有误
          </span>
        )}
        <button
          type="button"
          aria-label="关闭"
          onClick={closeTool}
          className="flex h-[30px] w-[30px] shrink-0 items-center justify-center rounded-lg text-cyber-text-muted hover:bg-cyber-elevated hover:text-cyber-text"
        >
          <X size={16} />
        </button>
      </div>
      <div className="pulse-scroll scroll-shown min-h-0 flex-1 space-y-[18px] p-5" data-testid="panel-body">
        <ConflictWarning names={conflicts} results={results} clearing={clearing} onClear={(name) => void clear(name)} />
        {status?.configError && !noConfig && <BrokenConfigNotice status={status} />}
        {definition.notice && (
          <div
            className="flex gap-2 rounded-xl border border-cyber-warning/40 bg-cyber-warning/10 p-3.5 text-[12.5px] text-cyber-text"
            data-testid="tool-notice"
          >
            <Info size={15} className="mt-0.5 shrink-0 text-cyber-warning" />
            <span>{definition.notice}</span>
          </div>
        )}
        {verifiable && <ToolPathSection toolId={definition.id} status={status ?? undefined} />}
        {tutorial ? (
          <>
            <div className="rounded-xl border border-cyber-border bg-cyber-elevated/50 p-4">
              <div className="text-[13.5px] font-bold text-cyber-text">这是编辑器，接入中转分几步</div>
              <p className="mt-1.5 text-[12.5px] text-cyber-text-secondary">{tutorial.note}</p>
            </div>
            <button
              type="button"
              onClick={() => openTutorial(definition.id)}
              className="flex h-11 w-full items-center justify-center gap-2 rounded-lg bg-cyber-accent text-[14px] font-semibold text-cyber-on-accent hover:bg-cyber-accent-secondary"
            >
              <BookOpen size={16} />
              {`查看完整配置教程（共 ${tutorial.steps.length} 步）`}
            </button>
          </>
        ) : (
          !noConfig && <ProfileFields />
        )}
        {verifiable && outcome && (
          <div ref={resultBox} className="scroll-my-3 rounded-xl border border-cyber-border bg-cyber-elevated/50 p-3.5">
            <VerifyOutcomeView outcome={outcome} elapsed={verification.elapsed(outcome)} />
          </div>
        )}
        {!noConfig && <HistorySection toolId={definition.id} />}
      </div>
      <PanelFooter status={status ?? undefined} definition={definition} verification={verifiable ? verification : undefined} />
    </Modal>
  );
}
