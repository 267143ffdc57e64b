import { CircleCheck, CircleX, Clock } from 'lucide-react';
import { failureText } from '../lib/failure';
import { CopyButton } from './CopyButton';
import type { VerifyOutcome } from '../state/useVerification';
import { Spinner } from './Spinner';

/** The one-line summary of a verification: waiting, running with its seconds, passed or why not. */
export function verifySummary(outcome: VerifyOutcome, elapsed: number): string {
  switch (outcome.state) {
    case 'waiting':
      return '等待验证';
    case 'running':
      return `验证中… ${elapsed} 秒`;
    case 'failed':
      return failureText('验证失败', outcome.message);
    case 'done': {
      const seconds = `（${outcome.result.seconds.toFixed(1)} 秒）`;
      return outcome.result.ok ? `验证通过${seconds}` : `验证未通过：${outcome.result.reason ?? '未知原因'}${seconds}`;
    }
  }
}

function passed(outcome: VerifyOutcome): boolean {
  return outcome.state === 'done' && outcome.result.ok;
}

function Icon({ outcome }: { outcome: VerifyOutcome }) {
  if (outcome.state === 'running') return <Spinner size={14} className="text-cyber-accent" />;
  if (outcome.state === 'waiting') return <Clock size={14} className="text-cyber-text-muted" />;
  return passed(outcome) ? (
    <CircleCheck size={14} className="text-cyber-accent" />
  ) : (
    <CircleX size={14} className="text-cyber-error" />
  );
}

/** The summary line with its icon; `detail` adds the relay's own words, and the tool's reply or its last lines, below it. */
export function VerifyOutcomeView({
  outcome,
  elapsed,
  detail = true,
}: {
  outcome: VerifyOutcome;
  elapsed: number;
  detail?: boolean;
}) {
  const lines =
    outcome.state === 'done' ? (outcome.result.ok ? outcome.result.reply : outcome.result.lastLines) : [];
  const tone =
    outcome.state === 'done' || outcome.state === 'failed'
      ? passed(outcome)
        ? 'text-cyber-accent'
        : 'text-cyber-error'
      : 'text-cyber-text-secondary';
  return (
    <div className="min-w-0" data-testid="verify-outcome">
      <div className={`flex items-start gap-1.5 text-[13px] font-semibold ${tone}`}>
        <span className="mt-[3px] shrink-0">
          <Icon outcome={outcome} />
        </span>
        <span className="min-w-0 break-words">{verifySummary(outcome, elapsed)}</span>
      </div>
      {detail && outcome.state === 'done' && outcome.result.serverMessage && (
        <p className="mt-1 break-all text-[12px] text-cyber-text-secondary">接口返回：{outcome.result.serverMessage}</p>
      )}
      {outcome.state === 'running' && detail && (
        <p className="mt-1 text-[12px] text-cyber-text-muted">正在按写好的配置真实运行一次工具，最长 90 秒。</p>
      )}
      {detail && lines.length > 0 && (
        <div className="mt-2">
          <div className="text-[12px] text-cyber-text-muted">
            {outcome.state === 'done' && outcome.result.ok ? '工具的回复：' : '工具最后的输出：'}
          </div>
          {/* Whole, wrapped between words, selectable: the decisive line is never cut. */}
          <pre className="mt-1 select-text whitespace-pre-wrap break-words rounded-lg bg-cyber-input px-2.5 py-2 font-mono text-[11.5px] text-cyber-text-secondary">
            {lines.join('\n')}
          </pre>
          <div className="mt-1 flex justify-end">
            <CopyButton text={lines.join('\n')} />
          </div>
        </div>
      )}
    </div>
  );
}
