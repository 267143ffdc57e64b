import * as Tooltip from '@radix-ui/react-tooltip';
import type { ReactElement } from 'react';

// A tooltip on Radix UI's tooltip: shown on hover and on keyboard focus, read as the element's
// description. The child must be one focusable element (a button, or a span with tabIndex 0).

export function Hint({ text, children }: { text: string; children: ReactElement }) {
  return (
    <Tooltip.Provider delayDuration={300}>
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side="bottom"
          sideOffset={6}
          collisionPadding={8}
          className="z-[10000] max-w-[min(560px,90vw)] break-all rounded-lg border border-cyber-border bg-cyber-surface px-2.5 py-1.5 font-mono text-[12px] text-cyber-text shadow-lg"
        >
          {text}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
    </Tooltip.Provider>
  );
}
