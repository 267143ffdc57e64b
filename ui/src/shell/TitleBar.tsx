import type { MouseEvent, ReactNode } from 'react';
import { Maximize2, Minimize2, Minus, Settings, X } from 'lucide-react';
import { navPages, type PageId } from './navPages';
import { destroyWindow, minimise, startDrag, toggleMaximise, useWindowMaximised } from './windowOps';

interface TitleBarProps {
  page: PageId;
  version?: string; // the program's version, from the core's build settings
  onPageChange: (page: PageId) => void;
  onOpenSettings: () => void;
}

/** A primary-button press on the bar, outside any button, moves the window. */
function dragFromBar(event: MouseEvent<HTMLElement>): void {
  if (event.button !== 0) return;
  if ((event.target as Element).closest('button')) return;
  event.preventDefault();
  startDrag();
}

function WindowButton(props: { name: string; danger?: boolean; onClick: () => void; children: ReactNode }) {
  const hover = props.danger
    ? 'hover:bg-red-500/20 hover:text-red-500'
    : 'hover:bg-cyber-text/10 hover:text-cyber-text';
  return (
    <button
      type="button"
      title={props.name}
      aria-label={props.name}
      onClick={props.onClick}
      className={`flex h-full items-center px-3.5 text-cyber-text-muted transition-colors ${hover}`}
    >
      {props.children}
    </button>
  );
}

export function TitleBar({ page, version, onPageChange, onOpenSettings }: TitleBarProps) {
  const maximised = useWindowMaximised();
  return (
    <header
      className="flex h-14 shrink-0 select-none items-center border-b border-cyber-border pl-4"
      onMouseDown={dragFromBar}
      data-testid="title-bar"
    >
      <div className="flex items-center gap-2.5">
        <div
          className="flex h-[29px] w-[29px] items-center justify-center rounded-[9px] text-[15px] font-extrabold text-cyber-bg"
          style={{ backgroundImage: 'linear-gradient(135deg, rgb(var(--cyber-text)), #3a3d46)' }}
        >
          O
        </div>
        <span className="brand-mark text-cyber-text">Orvane</span>
      </div>
      {version && (
        <span className="ml-3 rounded-md border border-cyber-border px-1.5 py-0.5 font-mono text-[10.5px] leading-none text-cyber-text-muted">
          v{version}
        </span>
      )}
      <nav className="ml-3 flex flex-1 items-center gap-1">
        {navPages.map((entry) => {
          const current = entry.id === page;
          return (
            <button
              key={entry.id}
              type="button"
              onClick={() => onPageChange(entry.id)}
              aria-current={current ? 'page' : undefined}
              className={`rounded-[9px] px-[15px] py-1.5 text-[14px] transition-colors ${
                current
                  ? 'bg-cyber-elevated font-semibold text-cyber-text'
                  : 'text-cyber-text-secondary hover:bg-cyber-elevated/60 hover:text-cyber-text'
              }`}
            >
              {entry.label}
            </button>
          );
        })}
      </nav>
      <div className="flex h-full items-stretch">
        <WindowButton name="设置" onClick={onOpenSettings}>
          <Settings size={14} />
        </WindowButton>
        <WindowButton name="最小化" onClick={minimise}>
          <Minus size={15} />
        </WindowButton>
        <WindowButton name="最大化" onClick={() => void toggleMaximise(maximised)}>
          {maximised ? <Minimize2 size={14} /> : <Maximize2 size={14} />}
        </WindowButton>
        <WindowButton name="关闭" danger onClick={destroyWindow}>
          <X size={15} />
        </WindowButton>
      </div>
    </header>
  );
}
