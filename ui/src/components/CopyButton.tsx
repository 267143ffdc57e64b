import { useEffect, useState } from 'react';
import { Check, Copy } from 'lucide-react';

/** Copies a text to the clipboard and says so for a moment; says so too when the clipboard refuses. */
export function CopyButton({ text, label = '复制' }: { text: string; label?: string }) {
  const [state, setState] = useState<'idle' | 'copied' | 'failed'>('idle');
  useEffect(() => {
    if (state === 'idle') return;
    const timer = setTimeout(() => setState('idle'), 1500);
    return () => clearTimeout(timer);
  }, [state]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setState('copied');
    } catch {
      setState('failed');
    }
  };
  return (
    <button
      type="button"
      onClick={() => void copy()}
      className="flex shrink-0 items-center gap-1 rounded-md px-1.5 py-0.5 text-[12px] text-cyber-text-secondary hover:bg-cyber-elevated hover:text-cyber-text"
    >
      {state === 'copied' ? <Check size={12} /> : <Copy size={12} />}
      <span aria-live="polite">{state === 'copied' ? '已复制' : state === 'failed' ? '复制失败' : label}</span>
    </button>
  );
}
