// Plain helpers of the "历史记录" section: how an entry's route and model read, and how diff lines are
// coloured.
import type { ProfileSummary } from '../lib/types';

/** The native answer when files changed after Orvane wrote them; a forced restore then needs a yes. */
export const CHANGED_SINCE = '这些文件在那次操作之后又被改动过：';

const routeNames: Record<string, string> = { relay: '澄岚中转', official: '官方接口' };

/** "澄岚中转 · gpt-5.5"; "配置文件有误" when the file did not parse, "未配置" when it named neither. */
export function summaryText({ route, model, broken }: ProfileSummary): string {
  if (broken) return '配置文件有误';
  const parts = [routeNames[route] ?? '', model].filter(Boolean);
  return parts.length ? parts.join(' · ') : '未配置';
}

export type DiffLineKind = 'added' | 'removed' | 'hunk' | 'header' | 'context';

export function diffLineKind(line: string): DiffLineKind {
  if (line.startsWith('+++ ') || line.startsWith('--- ')) return 'header';
  if (line.startsWith('@@')) return 'hunk';
  if (line.startsWith('+')) return 'added';
  if (line.startsWith('-')) return 'removed';
  return 'context';
}

/** The changed paths named by a conflict answer; none for any other failure. */
export function changedPaths(error: string): string[] | null {
  if (!error.startsWith(CHANGED_SINCE)) return null;
  return error.slice(CHANGED_SINCE.length).split('、').filter(Boolean);
}
