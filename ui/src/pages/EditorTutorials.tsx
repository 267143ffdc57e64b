import { useEffect, useRef, useState } from 'react';
import { ChevronDown } from 'lucide-react';
import { fillTutorial, tutorialDefinitions, tutorialQuotesRelay } from '../data/tools';
import { CopyButton } from '../components/CopyButton';
import { ToolLogo } from '../components/ToolLogo';
import { useTools } from '../state/ToolsProvider';
import { tutorialsIntro } from './guideContent';

function TutorialStep({ index, text }: { index: number; text: string }) {
  const block = text.includes('\n');
  return (
    <li className="flex gap-2.5">
      <span className="mt-0.5 flex h-5 w-5 shrink-0 items-center justify-center rounded-full bg-cyber-elevated text-[11px] text-cyber-text-secondary">
        {index + 1}
      </span>
      {block ? (
        <div className="min-w-0 flex-1">
          <pre className="whitespace-pre-wrap break-words rounded-[9px] border border-cyber-border bg-cyber-elevated/60 px-3 py-2 font-mono text-[12px] text-cyber-text">
            {text}
          </pre>
          <div className="mt-1 flex justify-end">
            <CopyButton text={text.slice(text.indexOf('\n') + 1)} label="复制配置" />
          </div>
        </div>
      ) : (
        <span className="text-[13px] text-cyber-text-secondary">{text}</span>
      )}
    </li>
  );
}

export function EditorTutorials() {
  const { catalogue, tutorialTarget, setTutorialTarget, relayBaseUrl } = useTools();
  const tutorials = tutorialDefinitions(catalogue);
  const [openId, setOpenId] = useState<string | null>(null);
  const rows = useRef(new Map<string, HTMLDivElement>());

  const scrollPending = useRef<string | null>(null);

  useEffect(() => {
    if (!tutorialTarget) return;
    scrollPending.current = tutorialTarget;
    setOpenId(tutorialTarget);
    setTutorialTarget(null);
  }, [tutorialTarget, setTutorialTarget]);

  // Scroll once the row is open, so that its top can meet the top of the scrolling area.
  useEffect(() => {
    const id = scrollPending.current;
    if (id === null || id !== openId) return;
    scrollPending.current = null;
    rows.current.get(id)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
  }, [openId]);

  if (tutorials.length === 0) return null;

  return (
    <>
      <p className="mb-3 text-[12.5px] text-cyber-text-secondary">{tutorialsIntro}</p>
      <div className="divide-y divide-cyber-border/60 rounded-[14px] border border-cyber-border bg-cyber-surface shadow-cyber-card">
        {tutorials.map((definition) => {
          const open = openId === definition.id;
          const tutorial = fillTutorial(definition.tutorial, relayBaseUrl);
          return (
            <div
              key={definition.id}
              data-testid={`tutorial-${definition.id}`}
              data-open={open}
              className="scroll-mt-3"
              ref={(element) => {
                if (element) rows.current.set(definition.id, element);
                else rows.current.delete(definition.id);
              }}
            >
              <button
                type="button"
                aria-expanded={open}
                onClick={() => setOpenId(open ? null : definition.id)}
                className="flex w-full items-center gap-3 px-4 py-3 text-left"
              >
                <span className="icon-tile flex h-8 w-8 shrink-0 items-center justify-center rounded-lg">
                  <ToolLogo id={definition.id} className="h-5 w-5" />
                </span>
                <span className="min-w-0 flex-1 truncate text-[14px] font-bold text-cyber-text">
                  {definition.name}
                </span>
                <ChevronDown
                  size={16}
                  className={`shrink-0 text-cyber-text-muted transition-transform ${open ? 'rotate-180' : ''}`}
                />
              </button>
              {open && (
                <div className="space-y-3 px-4 pb-4">
                  <ol className="space-y-2.5">
                    {tutorial.steps.map((step, index) => (
                      <TutorialStep key={index} index={index} text={step} />
                    ))}
                  </ol>
                  {tutorialQuotesRelay(definition.tutorial) && (
                    <div className="flex items-center gap-2 rounded-[10px] bg-cyber-input px-3 py-1.5">
                      <span className="min-w-0 flex-1 truncate font-mono text-[12px] text-cyber-text">{relayBaseUrl}</span>
                      <CopyButton text={relayBaseUrl} label="复制中转地址" />
                    </div>
                  )}
                  {tutorial.note && (
                    <div className="rounded-[10px] border border-cyber-accent/30 bg-cyber-accent/5 px-3 py-2 text-[12px] text-cyber-text">
                      {tutorial.note}
                    </div>
                  )}
                </div>
              )}
            </div>
          );
        })}
      </div>
    </>
  );
}
