import type { RepairResult } from '../state/repairs';

/** The outcome of one repair, under the issue or variable it was for. */
export function RepairResultLine({ result }: { result: RepairResult }) {
  return (
    <p
      data-testid="repair-result"
      data-ok={result.ok}
      className={`mt-1 break-words text-[12px] font-semibold ${result.ok ? 'text-cyber-accent' : 'text-cyber-error'}`}
    >
      {result.msg}
    </p>
  );
}
