import type { ToolDefinition, ToolStatus } from '../lib/types';
import { Spinner } from '../components/Spinner';
import { ToolLogo } from '../components/ToolLogo';
import { runsInTerminal } from '../data/tools';
import { categoryLabel } from './catalogueFilter';

interface ToolCardProps {
  tool: ToolStatus;
  definition: ToolDefinition | undefined; // absent until the catalogue is loaded
  position: number;
  selected: boolean;
  installing: boolean;
  onSelect: (id: string) => void;
  onInstall: (id: string) => void;
}

/** "v1.2.3" for a bare number; a version the tool prints with its own name ("some-cli 0.1") stays as it is. */
export const versionText = (version: string) => (/^\d/.test(version) ? `v${version}` : version);

/** The status line's dot and text colours. */
function statusTone(tool: ToolStatus): [string, string] {
  if (tool.configError) return ['bg-cyber-error', 'text-cyber-error'];
  if (tool.configured) return ['bg-cyber-accent', 'text-cyber-accent'];
  return ['bg-cyber-warning', 'text-cyber-text-secondary'];
}

/**
 * A tool's card. An installed tool's name is a button whose click area covers the whole card, so the
 * panel opens by mouse anywhere on it and by Tab and Enter; a tool that is not installed offers its
 * install (or, for an app installed from a web page, that page).
 */
export function ToolCard({ tool, definition, position, selected, installing, onSelect, onInstall }: ToolCardProps) {
  const installed = tool.installed;
  const advanced = definition?.advanced === true;
  // A command-line tool Orvane cannot find may be given its executable in the panel ("指定路径").
  const pathable = runsInTerminal(tool.category);
  const [dot, tone] = statusTone(tool);

  return (
    <div
      data-testid={`tool-card-${tool.id}`}
      data-installed={installed}
      style={{ animationDelay: `${0.04 * position}s` }}
      className={`relative flex animate-ov-rise flex-col rounded-[15px] border bg-cyber-surface p-[18px] shadow-cyber-card transition-[transform,border-color] duration-200 has-[.card-open:focus-visible]:ring-2 has-[.card-open:focus-visible]:ring-cyber-accent ${
        selected ? 'border-cyber-accent' : 'border-cyber-border'
      } ${installed ? 'cursor-pointer hover:-translate-y-[3px] hover:border-cyber-accent/50' : ''}`}
    >
      <div className="flex items-center gap-3">
        <div className="icon-tile flex h-[42px] w-[42px] shrink-0 items-center justify-center rounded-[11px]">
          <ToolLogo id={tool.id} className="h-[26px] w-[26px]" dim={!installed} />
        </div>
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-1.5">
            {installed ? (
              <button
                type="button"
                onClick={() => onSelect(tool.id)}
                className="card-open truncate text-left text-[16.5px] font-bold text-cyber-text after:absolute after:inset-0 after:rounded-[15px] focus-visible:outline-none"
              >
                {tool.name}
              </button>
            ) : (
              <span className="truncate text-[16.5px] font-bold text-cyber-text-secondary">{tool.name}</span>
            )}
            {advanced && (
              <span
                title="进阶工具：需要 Rust/Go/Python 等编译环境，安装较慢"
                className="shrink-0 rounded bg-cyber-warning/15 px-1.5 py-px text-[10.5px] font-bold text-cyber-warning"
              >
                进阶
              </span>
            )}
          </div>
          {/* The version shows as the tool printed it; only the category is upper case. */}
          <div className="truncate font-mono text-[10px] text-cyber-text-muted">
            <span className="uppercase">{categoryLabel(tool.category)}</span>
            {installed && tool.version && <span data-testid="card-version">{` · ${versionText(tool.version)}`}</span>}
          </div>
        </div>
      </div>
      <p className="mt-3 flex-1 text-[13px] leading-relaxed text-cyber-text-secondary">{definition?.desc ?? ''}</p>
      <div className="mt-3 flex items-center justify-between border-t border-cyber-border pt-3">
        {installed ? (
          <>
            <span className="flex min-w-0 items-center gap-1.5" data-testid="card-status">
              <span className={`h-1.5 w-1.5 shrink-0 rounded-full ${dot}`} />
              <span className={`truncate text-[12px] font-semibold ${tone}`}>{tool.statusText}</span>
            </span>
            <span className="shrink-0 text-[12px] text-cyber-text-muted" aria-hidden>
              配置 ›
            </span>
          </>
        ) : (
          <>
            <span className="flex min-w-0 items-center gap-1.5" data-testid="card-status">
              <span
                className={`h-1.5 w-1.5 shrink-0 rounded-full ${tool.chosenPathMissing ? 'bg-cyber-warning' : 'bg-cyber-text-muted'}`}
              />
              <span
                className={`truncate text-[12px] ${tool.chosenPathMissing ? 'font-semibold text-cyber-warning' : 'text-cyber-text-muted'}`}
              >
                {tool.chosenPathMissing ? tool.statusText : definition?.noBuildHere ? '暂无本系统版本' : '未安装'}
              </span>
            </span>
            {pathable && (
              <button
                type="button"
                onClick={(event) => {
                  event.stopPropagation();
                  onSelect(tool.id);
                }}
                className="relative z-10 ml-auto mr-2 shrink-0 text-[12px] text-cyber-text-secondary hover:text-cyber-text"
              >
                指定路径
              </button>
            )}
            <InstallButton definition={definition} installing={installing} onInstall={() => onInstall(tool.id)} />
          </>
        )}
      </div>
    </div>
  );
}

function InstallButton({
  definition,
  installing,
  onInstall,
}: {
  definition: ToolDefinition | undefined;
  installing: boolean;
  onInstall: () => void;
}) {
  // An app installed from a web page offers the page; one without a build here offers it to read.
  const label = definition?.noBuildHere ? '官网' : definition?.installPage ? '下载页' : '一键安装';
  return (
    <button
      type="button"
      disabled={installing}
      onClick={() => !installing && onInstall()}
      className="flex items-center gap-1 rounded-[9px] bg-cyber-accent px-3 py-1.5 text-[12px] font-bold text-cyber-on-accent disabled:opacity-60"
    >
      {installing && <Spinner size={12} />}
      {installing ? '安装中…' : label}
    </button>
  );
}
