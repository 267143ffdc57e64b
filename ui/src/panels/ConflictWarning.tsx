import { TriangleAlert } from 'lucide-react';
import { Spinner } from '../components/Spinner';
import type { RepairResult } from '../state/repairs';
import { RepairResultLine } from './RepairResultLine';

const conflictAdvice =
  '。从 Orvane 启动时会自动屏蔽它们，这里的启动不受影响；但你自己打开的终端里，它们仍会盖掉 Orvane 写的配置。「清除」会注释掉启动文件里的定义（先备份到 ~/.orvane/repair-backup.txt）。若是你自己特意设的，可忽略。';

interface ConflictWarningProps {
  names: string[];
  results: Record<string, RepairResult>;
  clearing: string | null;
  onClear: (name: string) => void;
}

export function ConflictWarning({ names, results, clearing, onClear }: ConflictWarningProps) {
  // Variables already cleared stay listed with their result, and offer no second "清除" (a variable
  // of the running program itself stays in its environment until it restarts).
  const cleared = (name: string) => results[name]?.ok === true;
  const open = names.filter((name) => !cleared(name));
  const rows = [...names, ...Object.keys(results).filter((name) => !names.includes(name))];
  if (rows.length === 0) return null;
  return (
    <div
      className="rounded-xl border border-cyber-warning/40 bg-cyber-warning/10 p-3.5"
      data-testid="conflict-warning"
    >
      <div className="flex items-start gap-2.5">
        <TriangleAlert size={17} className="mt-0.5 shrink-0 text-cyber-warning" />
        <div className="min-w-0 flex-1 space-y-2">
          <div className="text-[13px] font-bold text-cyber-text">
            {open.length > 0 ? '检测到会覆盖中转的环境变量' : '已清除会覆盖中转的环境变量'}
          </div>
          {open.length > 0 && (
            <p className="text-[12.5px] text-cyber-text-secondary">
              你电脑里设了 <span className="font-mono text-cyber-text">{open.join('、')}</span>
              {conflictAdvice}
            </p>
          )}
          {rows.map((name) => (
            <div key={name} data-testid={`conflict-${name}`} className="rounded-lg bg-cyber-surface/60 px-2.5 py-1.5">
              <div className="flex items-center gap-2">
                <span className="min-w-0 flex-1 truncate font-mono text-[12px] text-cyber-text">{name}</span>
                {open.includes(name) && (
                  <button
                    type="button"
                    disabled={clearing !== null}
                    onClick={() => onClear(name)}
                    className="flex items-center gap-1 rounded-md bg-cyber-warning px-2.5 py-1 text-[12px] font-semibold text-cyber-on-warning disabled:opacity-50"
                  >
                    {clearing === name && <Spinner size={12} />}
                    清除
                  </button>
                )}
              </div>
              {results[name] && <RepairResultLine result={results[name]} />}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
