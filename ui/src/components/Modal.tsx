import * as Dialog from '@radix-ui/react-dialog';
import { useRef, type ReactNode } from 'react';
import { X } from 'lucide-react';

// The modal dialogs of the page (tool panel, pre-launch check, settings), on Radix UI's dialog: focus
// moves in and stays in, Escape and a click beside the box close it, and focus goes back to what had it
// before. The toast line stays usable above a dialog: a click on it does not close the dialog.

export const ModalTitle = Dialog.Title;

// The element that last had the focus. A dialog gives the focus back to the one that had it when the
// dialog opened, even when that element was disabled for a moment in between (the launch button while
// the pre-launch check is asked).
let lastFocused: HTMLElement | null = null;
if (typeof document !== 'undefined')
  document.addEventListener('focusin', (event) => (lastFocused = event.target as HTMLElement), true);

interface ModalProps {
  open: boolean;
  onClose: () => void;
  /** False while the dialog must stay (an action runs): Escape and clicks beside it do nothing. */
  closable?: boolean;
  /** Classes of the full-window layer: its stacking level and backdrop. */
  layerClass: string;
  /** Classes of the box. */
  boxClass: string;
  testId?: string;
  children: ReactNode;
}

const onToast = (target: EventTarget | null) => target instanceof Element && target.closest('[data-toast]') !== null;

export function Modal({ open, onClose, closable = true, layerClass, boxClass, testId, children }: ModalProps) {
  const opener = useRef<HTMLElement | null>(null);
  const wasOpen = useRef(false);
  if (open && !wasOpen.current) opener.current = lastFocused;
  wasOpen.current = open;
  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next) => {
        if (!next && closable) onClose();
      }}
    >
      <Dialog.Overlay className={`modal-layer fixed inset-0 flex animate-ov-fade items-center justify-center ${layerClass}`}>
        <Dialog.Content
          aria-describedby={undefined}
          data-testid={testId}
          className={`flex animate-ov-pop flex-col border border-cyber-border bg-cyber-surface shadow-2xl ${boxClass}`}
          onInteractOutside={(event) => {
            if (onToast(event.target)) event.preventDefault();
          }}
          onCloseAutoFocus={(event) => {
            const target = opener.current;
            if (!target?.isConnected) return;
            event.preventDefault();
            target.focus();
          }}
        >
          {children}
        </Dialog.Content>
      </Dialog.Overlay>
    </Dialog.Root>
  );
}

/** A dialog's title row: its name and a close button. */
export function ModalHeader({ title, onClose }: { title: string; onClose: () => void }) {
  return (
    <div className="flex items-center justify-between border-b border-cyber-border px-5 py-3.5">
      <ModalTitle className="font-bold text-cyber-text">{title}</ModalTitle>
      <button
        type="button"
        aria-label="关闭"
        onClick={onClose}
        className="rounded-md p-1 text-cyber-text-muted hover:bg-cyber-elevated hover:text-cyber-text"
      >
        <X size={16} />
      </button>
    </div>
  );
}
