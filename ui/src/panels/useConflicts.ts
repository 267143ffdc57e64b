import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import { repair, tool_env_conflicts } from '../lib/commands';
import { repairFailed, repairSucceeded, type RepairResult } from '../state/repairs';

/**
 * Environment variables that would override the selected tool's written configuration.
 * Reloaded whenever the selection changes; an answer for a tool no longer selected is dropped.
 * A failed query keeps the list it had. Each variable is cleared on its own, and the answer of
 * that repair (success or failure) stays shown under it, also once the variable is gone.
 */
export function useConflicts(toolId: string | null) {
  const [conflicts, setConflicts] = useState<string[]>([]);
  const [results, setResults] = useState<Record<string, RepairResult>>({});
  const [clearing, setClearing] = useState<string | null>(null);
  const current = useRef<string | null>(null);

  const reload = useCallback(async (id: string) => {
    try {
      const names = await tool_env_conflicts(id);
      if (current.current === id) setConflicts(names);
    } catch {
      // keep the last list
    }
  }, []);

  useEffect(() => {
    current.current = toolId;
    setResults({});
    if (!toolId) {
      setConflicts([]);
      return;
    }
    void reload(toolId);
    return () => {
      current.current = null;
    };
  }, [toolId, reload]);

  const clear = async (name: string) => {
    const id = current.current;
    setClearing(name);
    let result: RepairResult;
    try {
      result = repairSucceeded(await repair(`env:${name}`));
    } catch (e) {
      result = repairFailed(`env:${name}`, errorText(e));
    }
    if (current.current === id) setResults((r) => ({ ...r, [name]: result }));
    if (id) await reload(id);
    setClearing(null);
  };

  return { conflicts, results, clearing, clear };
}
