import { BookOpen, Info, X } from 'lucide-react';
import { fillTutorial } from '../data/tools';
import { ToolLogo } from '../components/ToolLogo';
import { VerifyOutcomeView } from '../components/VerifyOutcomeView';
import { useTools } from '../state/ToolsProvider';
import { useVerification } from '../state/useVerification';
import { ConflictWarning } from './ConflictWarning';
import { HistorySection } from './HistorySection';
import { PanelFooter } from './PanelFooter';
import { ProfileFields } from './ProfileFields';
import { ToolPathSection } from './ToolPathSection';
import { useConflicts } from './useConflicts';

export function ToolDetailPanel() {
  const {
    selectedTool,
    selectedToolStatus: status,
    selectedDefinition: definition,
    relayBaseUrl,
    closeTool,
    openTutorial,
  } = useTools();
  const shownTool = definition ? selectedTool : null;
  const { conflicts, results, clearing, clear } = useConflicts(shownTool ?? null);
  const verification = useVerification();

  if (!shownTool || !definition) return null;

  const noConfig = definition.noModelConfig === true;
  const tutorial = noConfig && definition.tutorial ? fillTutorial(definition.tutorial, relayBaseUrl) : undefined;
  // Only command-line tools and agents can answer a prompt without a window.
  const verifiable = definition.category === 'CLI Code' || definition.category === 'Agents';
  const outcome = verification.outcomes[definition.id];
  const subtitle = noConfig
    ? definition.desc
    : `版本 ${status?.version || '-'} · ${status?.configPath || '-'}`;

  return (
    <div
      className="modal-layer fixed inset-0 z-40 flex animate-ov-fade items-center justify-center bg-black/40 backdrop-blur-[3px]"
      onClick={(event) => {
        if (event.target === event.currentTarget) closeTool();
      }}
    >
      <div
        role="dialog"
        aria-label={status?.name || definition.name}
        data-testid="tool-detail-panel"
        className="flex max-h-[88%] w-[500px] max-w-[92vw] animate-ov-pop flex-col rounded-[18px] border border-cyber-border bg-cyber-surface shadow-2xl"
      >
        <div className="flex items-center gap-3 border-b border-cyber-border p-5">
          <div className="icon-tile flex h-11 w-11 shrink-0 items-center justify-center rounded-[11px]">
            <ToolLogo id={definition.id} className="h-7 w-7" />
          </div>
          <div className="min-w-0 flex-1">
            <div className="truncate text-[18px] font-extrabold text-cyber-text">
              {status?.name || definition.name}
            </div>
            <div className="truncate font-mono text-[11px] text-cyber-text-muted">{subtitle}</div>
          </div>
          {status?.configured && (
            <span className="shrink-0 rounded-full bg-cyber-accent/10 px-2 py-0.5 text-[11px] font-bold text-cyber-accent">
              已接入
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
                className="flex h-11 w-full items-center justify-center gap-2 rounded-lg bg-cyber-accent text-[14px] font-semibold text-white hover:bg-cyber-accent-secondary"
              >
                <BookOpen size={16} />
                {`查看完整配置教程（共 ${tutorial.steps.length} 步）`}
              </button>
            </>
          ) : (
            !noConfig && <ProfileFields />
          )}
          {verifiable && outcome && (
            <div className="rounded-xl border border-cyber-border bg-cyber-elevated/50 p-3.5">
              <VerifyOutcomeView outcome={outcome} elapsed={verification.elapsed(outcome)} />
            </div>
          )}
          {!noConfig && <HistorySection toolId={definition.id} />}
        </div>
        <PanelFooter
          status={status ?? undefined}
          definition={definition}
          verification={verifiable ? verification : undefined}
        />
      </div>
    </div>
  );
}
