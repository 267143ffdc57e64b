import type { PageId } from '../state/ToolsProvider';

export type { PageId };

export interface NavPage {
  id: PageId;
  label: string;
  kicker: string;
}

export const navPages: readonly NavPage[] = [
  { id: 'news', label: '状态总览', kicker: 'PULSE' },
  { id: 'apps', label: '工具管理', kicker: 'STUDIO' },
  { id: 'mcp', label: 'MCP 服务', kicker: 'MCP' },
  { id: 'localLlm', label: '本机环境', kicker: 'RUNTIME' },
  { id: 'courses', label: '新手说明', kicker: 'ACADEMY' },
];

export const startPage: PageId = 'apps';

/** The window's opening size; restoring from maximised goes back to it. */
export const openingWindowSize = { width: 1160, height: 680 } as const;
