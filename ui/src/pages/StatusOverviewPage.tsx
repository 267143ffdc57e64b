import { Circle, CircleCheck } from 'lucide-react';
import type { ToolStatus } from '../lib/types';
import { ToolLogo } from '../components/ToolLogo';
import { useTools } from '../state/ToolsProvider';
import { VerifyAllCard } from './VerifyAllCard';

function StatTile({ label, value, accent }: { label: string; value: number; accent: boolean }) {
  return (
    <div className="rounded-[14px] border border-cyber-border bg-cyber-surface p-5 shadow-cyber-card">
      <div
        className={`text-[34px] font-extrabold leading-none ${accent ? 'text-cyber-accent' : 'text-cyber-text'}`}
      >
        {value}
      </div>
      <div className="mt-2 text-sm text-cyber-text-secondary">{label}</div>
    </div>
  );
}

/**
 * The middle column of an installed tool: the model its files name when it is connected (a tool that is
 * not connected names no model of its own), else the version, else "已安装". Empty for a tool that is
 * not installed: the status column says so.
 */
export function overviewDetail(tool: Pick<ToolStatus, 'installed' | 'configured' | 'currentModel' | 'version'>): string {
  if (!tool.installed) return '';
  return (tool.configured && tool.currentModel) || tool.version || '已安装';
}

function OverviewRow({ tool }: { tool: ToolStatus }) {
  return (
    <div className="flex items-center gap-3 px-4 py-3" data-testid={`overview-row-${tool.id}`}>
      <div className="icon-tile flex h-8 w-8 shrink-0 items-center justify-center rounded-lg">
        <ToolLogo id={tool.id} className="h-5 w-5" />
      </div>
      <span className="w-28 shrink-0 truncate text-[14px] text-cyber-text">{tool.name}</span>
      <span className="min-w-0 flex-1 truncate font-mono text-sm text-cyber-text-muted">
        {overviewDetail(tool)}
      </span>
      {tool.configured ? (
        <span className="flex shrink-0 items-center gap-1.5 text-sm text-cyber-accent" data-testid="overview-connected">
          <CircleCheck size={14} />
          {tool.statusText}
        </span>
      ) : (
        <span className="flex shrink-0 items-center gap-1.5 text-sm text-cyber-text-secondary">
          <Circle size={14} />
          {tool.statusText}
        </span>
      )}
    </div>
  );
}

export function StatusOverviewPage() {
  const { tools } = useTools();
  const installed = tools.filter((tool) => tool.installed).length;
  const connected = tools.filter((tool) => tool.configured).length;
  return (
    <div className="space-y-5 pb-4">
      <div className="grid max-w-[42rem] grid-cols-3 gap-4">
        <StatTile label="工具总数" value={tools.length} accent={false} />
        <StatTile label="已安装" value={installed} accent />
        <StatTile label="已接入" value={connected} accent />
      </div>
      <VerifyAllCard tools={tools} />
      <div className="divide-y divide-cyber-border/60 rounded-[14px] border border-cyber-border bg-cyber-surface shadow-cyber-card">
        {tools.map((tool) => (
          <OverviewRow key={tool.id} tool={tool} />
        ))}
      </div>
    </div>
  );
}
