import { useCallback, useEffect, useState } from 'react';
import { failureText } from '../lib/failure';
import { found_key } from '../lib/commands';
import type { FoundKey } from '../lib/types';
import { useTools } from '../state/ToolsProvider';

/**
 * The key already in the selected tool's files, masked: asked again whenever the tool or the scan
 * changes. `keep` asks the core for the key in the clear (the one time it is sent to the page) and
 * takes it as the tool's key.
 */
export function useFoundKey(toolId: string | null) {
  const { tools, setApiKey, showToast } = useTools();
  const [found, setFound] = useState<FoundKey | null>(null);

  useEffect(() => {
    setFound(null);
    if (!toolId) return;
    let current = true;
    found_key(toolId).then(
      (answer) => current && setFound(answer),
      () => undefined, // nothing to offer
    );
    return () => {
      current = false;
    };
  }, [toolId, tools]);

  const keep = useCallback(async () => {
    if (!toolId) return;
    try {
      const answer = await found_key(toolId, true);
      if (answer?.key) setApiKey(answer.key);
      else showToast({ kind: 'err', msg: '读取密钥失败：文件里已经没有这个密钥了' });
    } catch (error) {
      showToast({ kind: 'err', msg: failureText('读取密钥失败', error) });
    }
  }, [toolId, setApiKey, showToast]);

  return { found, keep };
}
