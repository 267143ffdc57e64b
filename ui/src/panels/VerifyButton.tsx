import { CircleCheck, CircleX, ShieldCheck } from 'lucide-react';
import { Spinner } from '../components/Spinner';
import type { Verification } from '../state/useVerification';

/**
 * "验证": runs the tool itself once against its written configuration; shows the seconds while it runs,
 * and afterwards whether it passed, at the button itself.
 */
export function VerifyButton({ toolId, verification }: { toolId: string; verification: Verification }) {
  const outcome = verification.outcomes[toolId];
  const running = outcome?.state === 'running';
  const passed = outcome?.state === 'done' && outcome.result.ok;
  const failed = outcome?.state === 'failed' || (outcome?.state === 'done' && !outcome.result.ok);
  const icon = running ? (
    <Spinner size={14} />
  ) : passed ? (
    <CircleCheck size={14} className="text-cyber-accent" aria-hidden />
  ) : failed ? (
    <CircleX size={14} className="text-cyber-error" aria-hidden />
  ) : (
    <ShieldCheck size={14} />
  );
  return (
    <button
      type="button"
      title="按写好的配置真实运行一次工具，确认它能回答"
      disabled={verification.busy}
      onClick={() => void verification.verify(toolId)}
      className="flex h-11 shrink-0 items-center gap-1 whitespace-nowrap rounded-lg border border-cyber-border px-2.5 text-[14px] font-semibold text-cyber-text-secondary hover:text-cyber-text disabled:opacity-60"
    >
      {icon}
      {running ? `${verification.elapsed(outcome)} 秒` : '验证'}
    </button>
  );
}
