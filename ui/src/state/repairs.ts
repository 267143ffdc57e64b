// What the pre-launch check and the conflict warning show for a repair.
import type { DiagnoseIssue } from '../lib/types';

export interface RepairResult {
  ok: boolean;
  msg: string;
}

// A launch from Orvane runs without the tool's overriding variables, so only a
// missing or old runtime and a broken configuration stand in its way.
export const blocksLaunch = (issue: DiagnoseIssue) => issue.kind !== 'env';

export const RUNTIME_NOT_SEEN = '没自动检测到；若安装窗口显示成功，请到「本机环境」点「重新检测」';

// The native side answers a sentence saying what it did.
export function repairSucceeded(answer: unknown): RepairResult {
  return { ok: true, msg: typeof answer === 'string' && answer !== '' ? answer : '已修复' };
}

export function repairFailed(issueId: string, error: string): RepairResult {
  return { ok: false, msg: (issueId.startsWith('env:') ? '清除失败：' : '修复失败：') + error };
}
