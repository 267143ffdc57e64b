import { useState } from 'react';
import { toolLogoPng, toolLogoSvg } from '../data/tools';

interface ToolLogoProps {
  id: string;
  className?: string;
  dim?: boolean;
}

/** A tool's logo: the ".svg" file, else the ".png" one; when neither loads the tile stays empty. */
export function ToolLogo({ id, className = '', dim = false }: ToolLogoProps) {
  const [attempt, setAttempt] = useState<'svg' | 'png' | 'none'>('svg');
  const [shownFor, setShownFor] = useState(id);
  if (shownFor !== id) {
    setShownFor(id);
    setAttempt('svg');
  }
  if (attempt === 'none') return null;
  return (
    <img
      src={attempt === 'svg' ? toolLogoSvg(id) : toolLogoPng(id)}
      alt=""
      draggable={false}
      className={`${className} object-contain ${dim ? 'opacity-70 grayscale' : ''}`}
      onError={() => setAttempt(attempt === 'svg' ? 'png' : 'none')}
    />
  );
}
