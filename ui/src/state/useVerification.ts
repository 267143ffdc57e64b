// Verification of tools: runs `verify_tool` one tool at a time and keeps, per tool, whether it waits,
// runs (with its elapsed seconds) or what it answered.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import { verify_tool } from '../lib/commands';
import type { VerifyResult } from '../lib/types';

export type VerifyOutcome =
  | { state: 'waiting' }
  | { state: 'running'; startedAt: number }
  | { state: 'done'; result: VerifyResult }
  | { state: 'failed'; message: string };

export interface Verification {
  outcomes: Record<string, VerifyOutcome>;
  /** True while a tool runs or waits for its turn. */
  busy: boolean;
  /** Whole seconds since the tool started, for a running outcome. */
  elapsed(outcome: VerifyOutcome): number;
  verify(toolId: string): Promise<void>;
  /** The tools one after the other, each with its own outcome. */
  verifyAll(toolIds: string[]): Promise<void>;
}

export function useVerification(): Verification {
  const [outcomes, setOutcomes] = useState<Record<string, VerifyOutcome>>({});
  const [now, setNow] = useState(() => Date.now());
  const mounted = useRef(true);
  const running = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const busy = Object.values(outcomes).some((o) => o.state === 'waiting' || o.state === 'running');
  useEffect(() => {
    if (!busy) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [busy]);

  const put = useCallback((toolId: string, outcome: VerifyOutcome) => {
    if (mounted.current) setOutcomes((all) => ({ ...all, [toolId]: outcome }));
  }, []);

  const runOne = useCallback(
    async (toolId: string) => {
      const startedAt = Date.now();
      setNow(startedAt);
      put(toolId, { state: 'running', startedAt });
      try {
        put(toolId, { state: 'done', result: await verify_tool(toolId) });
      } catch (error) {
        put(toolId, { state: 'failed', message: errorText(error) });
      }
    },
    [put],
  );

  const verifyAll = useCallback(
    async (toolIds: string[]) => {
      if (running.current) return;
      running.current = true;
      try {
        if (mounted.current)
          setOutcomes((all) => ({ ...all, ...Object.fromEntries(toolIds.map((id) => [id, { state: 'waiting' }])) }));
        for (const toolId of toolIds) {
          if (!mounted.current) break;
          await runOne(toolId);
        }
      } finally {
        running.current = false;
      }
    },
    [runOne],
  );

  const verify = useCallback((toolId: string) => verifyAll([toolId]), [verifyAll]);
  const elapsed = (outcome: VerifyOutcome) =>
    outcome.state === 'running' ? Math.max(0, Math.floor((now - outcome.startedAt) / 1000)) : 0;

  return { outcomes, busy, elapsed, verify, verifyAll };
}
