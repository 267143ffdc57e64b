import { useState } from 'react';
import { findDefinition, toolLogoPng, toolLogoSvg } from '../data/tools';
import { useTools } from '../state/ToolsProvider';

interface ToolLogoProps {
  id: string;
  className?: string;
  dim?: boolean;
}

type Attempt = 'svg' | 'png' | 'none';

/**
 * A tool's logo: the file its record names (".png" for the few without a vector logo, else ".svg"),
 * the other one if that fails to load; when neither loads the tile stays empty.
 */
export function ToolLogo({ id, className = '', dim = false }: ToolLogoProps) {
  const { catalogue } = useTools();
  const first: Attempt = findDefinition(catalogue, id)?.logo === 'png' ? 'png' : 'svg';
  const [state, setState] = useState<{ id: string; first: Attempt; attempt: Attempt }>({ id, first, attempt: first });
  if (state.id !== id || state.first !== first) setState({ id, first, attempt: first });
  const { attempt } = state;
  if (attempt === 'none') return null;
  const fallback: Attempt = attempt === first ? (first === 'svg' ? 'png' : 'svg') : 'none';
  return (
    <img
      src={attempt === 'svg' ? toolLogoSvg(id) : toolLogoPng(id)}
      alt=""
      draggable={false}
      className={`${className} object-contain ${dim ? 'opacity-70 grayscale' : ''}`}
      onError={() => setState({ id, first, attempt: fallback })}
    />
  );
}
