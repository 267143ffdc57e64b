// How a failure reads: once, in Chinese, with the native reason after it. A core answer that already
// begins with the same words ("启动安装失败: …") is not prefixed again; a browser's or a library's own
// English text gets a Chinese sentence in front and stays only as the detail.
import { errorText } from './bridge';

const hasChinese = (text: string) => /[\u4e00-\u9fff]/.test(text);

// Raw texts the web view and the system libraries give, in words a user can act on.
const knownRaw: [RegExp, string][] = [
  [/failed to fetch|load failed|networkerror/i, '网络连不上或被拒绝'],
  [/d-?bus|secret service|org\.freedesktop\.secrets/i, '系统密钥服务不可用'],
];

/** The reason of a failure, readable on its own: known raw texts get their Chinese meaning in front. */
export function readableReason(error: unknown): string {
  const text = errorText(error).trim();
  if (hasChinese(text)) return text;
  const known = knownRaw.find(([pattern]) => pattern.test(text));
  return known ? `${known[1]}（${text}）` : text || '未知原因';
}

/** "<what>：<reason>", or the core's own sentence when it already begins with `what`. */
export function failureText(what: string, error: unknown): string {
  const reason = readableReason(error);
  return reason.startsWith(what) ? reason : `${what}：${reason}`;
}
