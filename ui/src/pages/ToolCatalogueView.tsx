import { RefreshCw, Search, X } from 'lucide-react';
import { findDefinition } from '../data/tools';
import { useTools } from '../state/ToolsProvider';
import { categoryFilters, configuredCount, visibleTools } from './catalogueFilter';
import { ToolCard } from './ToolCard';

export function ToolCatalogueView() {
  const {
    catalogue,
    tools,
    isScanning,
    refresh,
    selectedTool,
    selectTool,
    installing,
    install,
    activeCategory,
    setActiveCategory,
    query,
    setQuery,
  } = useTools();

  const shown = visibleTools(tools, activeCategory, query);
  const placeholders = isScanning && tools.length === 0;

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex items-center gap-3">
        <div className="flex items-center gap-1.5">
          {categoryFilters.map((filter) => {
            const active = filter.key === activeCategory;
            return (
              <button
                key={filter.key}
                type="button"
                aria-pressed={active}
                onClick={() => setActiveCategory(filter.key)}
                className={`rounded-full px-3 py-1 text-[13px] transition-colors ${
                  active
                    ? 'bg-cyber-text font-semibold text-cyber-bg'
                    : 'border border-cyber-border text-cyber-text-secondary hover:text-cyber-text'
                }`}
              >
                {filter.label}
              </button>
            );
          })}
        </div>
        <span className="whitespace-nowrap text-[12px] text-cyber-text-muted" data-testid="catalogue-counter">
          {`已接入 ${configuredCount(tools)} · 共 ${tools.length}`}
        </span>
        <label className="ml-auto flex w-full max-w-[230px] items-center gap-2 rounded-lg border border-cyber-border bg-cyber-input px-2.5 py-1.5">
          <Search size={14} className="shrink-0 text-cyber-text-muted" />
          <input
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={(event) => event.key === 'Escape' && setQuery('')}
            placeholder="搜索工具…"
            aria-label="搜索工具"
            spellCheck={false}
            className="w-full border-none bg-transparent text-[13px] text-cyber-text placeholder:text-cyber-text-muted"
          />
          {query !== '' && (
            <button
              type="button"
              aria-label="清空搜索"
              onClick={() => setQuery('')}
              className="shrink-0 rounded text-cyber-text-muted hover:text-cyber-text"
            >
              <X size={14} />
            </button>
          )}
        </label>
        <button
          type="button"
          onClick={() => void refresh()}
          disabled={isScanning}
          className="flex shrink-0 items-center gap-1.5 rounded-lg border border-cyber-border px-3 py-1.5 text-[13px] text-cyber-text-secondary hover:text-cyber-text disabled:opacity-50"
        >
          <RefreshCw size={13} className={isScanning ? 'animate-spin-slow' : ''} />
          {isScanning ? '扫描中…' : '刷新'}
        </button>
      </div>
      <div className="pulse-scroll mt-5 min-h-0 flex-1">
        {!isScanning && !placeholders && shown.length === 0 ? (
          <div className="py-16 text-center text-[13px] text-cyber-text-muted">没有匹配的工具</div>
        ) : (
          <div className="grid grid-cols-1 gap-[15px] pb-5 md:grid-cols-2 xl:grid-cols-3">
            {placeholders
              ? Array.from({ length: 6 }, (_, index) => (
                  <div
                    key={index}
                    data-testid="card-placeholder"
                    className="min-h-[150px] animate-pulse rounded-[15px] border border-cyber-border bg-cyber-surface"
                  />
                ))
              : shown.map((tool, position) => (
                  <ToolCard
                    key={tool.id}
                    tool={tool}
                    definition={findDefinition(catalogue, tool.id)}
                    position={position}
                    selected={tool.id === selectedTool}
                    installing={installing === tool.id}
                    onSelect={selectTool}
                    onInstall={install}
                  />
                ))}
          </div>
        )}
      </div>
    </div>
  );
}
