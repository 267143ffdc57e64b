import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { CircleCheck, Settings, TriangleAlert } from 'lucide-react';
import type { ToastRecord } from '../state/ToolsProvider';

// Space the toast line takes at the bottom of the window, published so that the dialogs'
// layers (class `modal-layer`) keep their boxes, and so their buttons, above it.
const SPACE_VAR = '--toast-space';
const BOTTOM_PX = 16; // the toast sits 1 rem above the bottom edge
const GAP_PX = 8;

function useToastSpace(box: HTMLElement | null) {
  useLayoutEffect(() => {
    const root = document.documentElement.style;
    if (!box) {
      root.setProperty(SPACE_VAR, '0px');
      return;
    }
    const publish = () => root.setProperty(SPACE_VAR, `${box.offsetHeight + BOTTOM_PX + GAP_PX}px`);
    publish();
    const observer = new ResizeObserver(publish);
    observer.observe(box);
    return () => {
      observer.disconnect();
      root.setProperty(SPACE_VAR, '0px');
    };
  }, [box]);
}

interface ToastProps {
  toast: ToastRecord | null | undefined;
  /** The pointer entered (true) or left (false) the toast; it stays while the pointer is over it. */
  onHold?: (held: boolean) => void;
}

/**
 * The feedback line: up to two lines, the whole text in its tooltip and behind "展开". An error is an
 * alert, read out at once; a success a polite status. A dialog open below it does not close on a
 * click here (data-toast, see Modal), and its layer stays readable to assistive technology (aria-live).
 */
export function Toast({ toast, onHold }: ToastProps) {
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const text = useRef<HTMLSpanElement>(null);
  const [expanded, setExpanded] = useState(false);
  const [cut, setCut] = useState(false);
  useToastSpace(box);

  useEffect(() => setExpanded(false), [toast]);
  useLayoutEffect(() => {
    const element = text.current;
    if (element && !expanded) setCut(element.scrollHeight > element.clientHeight + 1);
  }, [toast, expanded]);

  if (!toast) return null;
  const ok = toast.kind === 'ok';
  return (
    <div className="pointer-events-none fixed inset-x-0 bottom-4 z-[9999] flex justify-center px-6" aria-live={ok ? 'polite' : 'assertive'}>
      <div
        ref={setBox}
        role={ok ? 'status' : 'alert'}
        data-toast
        data-kind={toast.kind}
        onMouseEnter={() => onHold?.(true)}
        onMouseLeave={() => onHold?.(false)}
        className={`pointer-events-auto flex max-w-[560px] animate-ov-pop items-start gap-2 rounded-xl border bg-cyber-surface px-4 py-2.5 text-sm shadow-lg ${
          ok ? 'border-cyber-accent/40 text-cyber-text' : 'border-red-500/40 text-alert-red'
        }`}
      >
        {ok ? (
          <CircleCheck size={15} className="mt-[3px] shrink-0 text-cyber-accent" />
        ) : (
          <TriangleAlert size={15} className="mt-[3px] shrink-0 text-alert-red" />
        )}
        <span
          ref={text}
          title={toast.msg}
          data-testid="toast-text"
          className={`min-w-0 whitespace-pre-wrap break-words ${expanded ? 'toast-scroll' : 'line-clamp-2'}`}
        >
          {toast.msg}
        </span>
        {(cut || expanded) && (
          <button
            type="button"
            onClick={() => setExpanded(!expanded)}
            className="shrink-0 text-xs underline underline-offset-2 opacity-80 hover:opacity-100"
          >
            {expanded ? '收起' : '展开'}
          </button>
        )}
        {toast.action && (
          <button
            type="button"
            onClick={toast.action.onClick}
            className="ml-1 flex shrink-0 items-center gap-1 rounded-md border border-red-500/40 px-2 py-0.5 text-xs text-alert-red hover:bg-red-500/10"
          >
            <Settings size={12} />
            {toast.action.label}
          </button>
        )}
      </div>
    </div>
  );
}
