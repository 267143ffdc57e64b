import type { ToolDefinition, ToolStatus } from '../lib/types';
import { Spinner } from '../components/Spinner';
import { ToolLogo } from '../components/ToolLogo';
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

export function ToolCard({
  tool,
  definition,
  position,
  selected,
  installing,
  onSelect,
  onInstall,
}: ToolCardProps) {
  const installed = tool.installed;
  const advanced = definition?.advanced === true;
  // A command-line tool Orvane cannot find may be given its executable in the panel ("指定路径").
  const pathable = tool.category === 'CLI Code' || tool.category === 'Agents';

  return (
    <div
      data-testid={`tool-card-${tool.id}`}
      data-installed={installed}
      onClick={installed ? () => onSelect(tool.id) : undefined}
      style={{ animationDelay: `${0.04 * position}s` }}
      className={`flex animate-ov-rise flex-col rounded-[15px] border bg-cyber-surface p-[18px] shadow-cyber-card transition-[transform,border-color] duration-200 ${
        selected ? 'border-cyber-accent' : 'border-cyber-border'
      } ${installed ? 'cursor-pointer hover:-translate-y-[3px] hover:border-cyber-accent/50' : 'opacity-80'}`}
    >
      <div className="flex items-center gap-3">
        <div className="icon-tile flex h-[42px] w-[42px] shrink-0 items-center justify-center rounded-[11px]">
          <ToolLogo id={tool.id} className="h-[26px] w-[26px]" dim={!installed} />
        </div>
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-1.5">
            <span
              className={`truncate text-[16.5px] font-bold ${installed ? 'text-cyber-text' : 'text-cyber-text-secondary'}`}
            >
              {tool.name}
            </span>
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
            {installed && tool.version && <span data-testid="card-version">{` · v${tool.version}`}</span>}
          </div>
        </div>
      </div>
      <p
        className={`mt-3 flex-1 text-[13px] leading-relaxed ${
          installed ? 'text-cyber-text-secondary' : 'text-cyber-text-muted'
        }`}
      >
        {definition?.desc ?? ''}
      </p>
      <div className="mt-3 flex items-center justify-between border-t border-cyber-border pt-3">
        {installed ? (
          <>
            <span className="flex min-w-0 items-center gap-1.5" data-testid="card-status">
              <span
                className={`h-1.5 w-1.5 shrink-0 rounded-full ${tool.configured ? 'bg-cyber-accent' : 'bg-cyber-warning'}`}
              />
              <span
                className={`truncate text-[12px] font-semibold ${
                  tool.configured ? 'text-cyber-accent' : 'text-cyber-text-secondary'
                }`}
              >
                {tool.statusText}
              </span>
            </span>
            <span className="shrink-0 text-[12px] text-cyber-text-muted">配置 ›</span>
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
                {tool.chosenPathMissing ? tool.statusText : '未安装'}
              </span>
            </span>
            {pathable && (
              <button
                type="button"
                onClick={(event) => {
                  event.stopPropagation();
                  onSelect(tool.id);
                }}
                className="ml-auto mr-2 shrink-0 text-[12px] text-cyber-text-secondary hover:text-cyber-text"
              >
                指定路径
              </button>
            )}
            <button
              type="button"
              disabled={installing}
              onClick={(event) => {
                event.stopPropagation();
                if (!installing) onInstall(tool.id);
              }}
              className="flex items-center gap-1 rounded-[9px] bg-cyber-accent px-3 py-1.5 text-[12px] font-bold text-white disabled:opacity-60"
            >
              {installing && <Spinner size={12} />}
              {installing ? '安装中…' : '一键安装'}
            </button>
          </>
        )}
      </div>
    </div>
  );
}
