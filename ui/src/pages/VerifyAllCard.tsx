import { ShieldCheck } from 'lucide-react';
import { Spinner } from '../components/Spinner';
import { ToolLogo } from '../components/ToolLogo';
import { VerifyOutcomeView } from '../components/VerifyOutcomeView';
import type { ToolStatus } from '../lib/types';
import { useVerification } from '../state/useVerification';

/** Verifies every connected tool, one after the other, each with its own result row. */
export function VerifyAllCard({ tools }: { tools: ToolStatus[] }) {
  const verification = useVerification();
  const connected = tools.filter((tool) => tool.configured);
  return (
    <div
      className="rounded-[14px] border border-cyber-border bg-cyber-surface shadow-cyber-card"
      data-testid="verify-all"
    >
      <div className="flex items-center gap-3 px-4 py-3">
        <div className="min-w-0 flex-1">
          <div className="text-[14px] font-bold text-cyber-text">实际验证</div>
          <div className="truncate text-[12px] text-cyber-text-muted">
            逐个真实运行已接入的工具，确认它们能通过写好的配置回答。
          </div>
        </div>
        <button
          type="button"
          disabled={verification.busy || connected.length === 0}
          onClick={() => void verification.verifyAll(connected.map((tool) => tool.id))}
          className="flex h-9 shrink-0 items-center gap-1.5 rounded-lg bg-cyber-accent px-3.5 text-[13px] font-semibold text-cyber-on-accent hover:bg-cyber-accent-secondary disabled:opacity-50"
        >
          {verification.busy ? <Spinner size={14} /> : <ShieldCheck size={14} />}
          {`验证已接入的工具（${connected.length}）`}
        </button>
      </div>
      {connected.map((tool) => {
        const outcome = verification.outcomes[tool.id];
        if (!outcome) return null;
        return (
          <div
            key={tool.id}
            className="flex items-start gap-3 border-t border-cyber-border/60 px-4 py-3"
            data-testid={`verify-row-${tool.id}`}
          >
            <div className="icon-tile flex h-8 w-8 shrink-0 items-center justify-center rounded-lg">
              <ToolLogo id={tool.id} className="h-5 w-5" />
            </div>
            <span className="mt-1.5 w-28 shrink-0 truncate text-[14px] text-cyber-text">{tool.name}</span>
            <div className="mt-1 min-w-0 flex-1">
              <VerifyOutcomeView outcome={outcome} elapsed={verification.elapsed(outcome)} />
            </div>
          </div>
        );
      })}
    </div>
  );
}
