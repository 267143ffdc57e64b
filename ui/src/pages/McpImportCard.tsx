// What an import found: servers added to the list, servers now on for more tools, and names that the
// tools define differently (shown, never merged).
import { TriangleAlert, X } from 'lucide-react';
import type { McpImportResult, ToolDefinition } from '../lib/types';

interface McpImportCardProps {
  result: McpImportResult;
  catalogue: ToolDefinition[];
  onClose: () => void;
}

export function McpImportCard({ result, catalogue, onClose }: McpImportCardProps) {
  const toolName = (id: string) => catalogue.find((tool) => tool.id === id)?.name ?? id;
  const nothing = !result.added.length && !result.merged.length && !result.conflicts.length && !result.problems.length;
  return (
    <section
      aria-label="导入结果"
      className="rounded-[14px] border border-cyber-border bg-cyber-surface p-4 shadow-cyber-card"
    >
      <div className="mb-2 flex items-center justify-between">
        <span className="text-[14px] font-bold text-cyber-text">导入结果</span>
        <button
          type="button"
          aria-label="关闭导入结果"
          onClick={onClose}
          className="rounded-md p-1 text-cyber-text-muted hover:bg-cyber-elevated"
        >
          <X size={14} />
        </button>
      </div>
      <div className="space-y-1.5 text-[13px] text-cyber-text-secondary">
        {nothing && <p>各工具里没有新的 MCP 服务。</p>}
        {result.added.length > 0 && <p>新加入列表：{result.added.join('、')}</p>}
        {result.merged.length > 0 && <p>已合并（同名且命令或地址相同）：{result.merged.join('、')}</p>}
        {result.problems.map((problem) => (
          <p key={problem} className="text-alert-amber">
            {problem}
          </p>
        ))}
        {result.conflicts.map((conflict) => (
          <div
            key={conflict.name}
            data-testid={`mcp-conflict-${conflict.name}`}
            className="rounded-lg border border-alert-amber/40 p-2.5"
          >
            <div className="mb-1 flex items-center gap-1.5 font-semibold text-alert-amber">
              <TriangleAlert size={14} />
              同名冲突：{conflict.name}（未合并，各工具里的保持原样）
            </div>
            <ul className="space-y-0.5">
              {conflict.variants.map((variant, index) => (
                <li key={index} className="font-mono text-[12px]">
                  {variant.listed ? 'Orvane 列表' : variant.tools.map(toolName).join('、')}：{variant.text}
                </li>
              ))}
            </ul>
          </div>
        ))}
      </div>
    </section>
  );
}
