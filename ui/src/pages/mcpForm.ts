// The add and edit form of an MCP server as plain text fields, and what it sends to the core.
import type { McpServer, McpServerInput, McpTransport } from '../lib/types';

export interface McpForm {
  name: string;
  transport: McpTransport;
  command: string;
  /** One argument a line. */
  args: string;
  /** NAME=VALUE a line. */
  env: string;
  url: string;
  /** Name: value a line. */
  headers: string;
}

export const emptyForm: McpForm = {
  name: '',
  transport: 'stdio',
  command: '',
  args: '',
  env: '',
  url: '',
  headers: '',
};

function lines(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.replace(/\r$/, ''))
    .filter((line) => line.trim() !== '');
}

/** The form of a server of the list; its environment values and headers as the core showed them (masked). */
export function formOf(server: McpServer): McpForm {
  return {
    name: server.name,
    transport: server.transport,
    command: server.command ?? '',
    args: (server.args ?? []).join('\n'),
    env: Object.entries(server.env ?? {})
      .map(([name, value]) => `${name}=${value}`)
      .join('\n'),
    url: server.url ?? '',
    headers: Object.entries(server.headers ?? {})
      .map(([name, value]) => `${name}: ${value}`)
      .join('\n'),
  };
}

// Pairs split at the first `separator`. A value left as the core showed it (masked) is sent as null,
// which keeps the stored one.
function pairs(
  text: string,
  separator: string,
  shown: Record<string, string> | undefined,
  what: string,
): Record<string, string | null> | string {
  const out: Record<string, string | null> = {};
  for (const line of lines(text)) {
    const at = line.indexOf(separator);
    const name = at < 0 ? '' : line.slice(0, at).trim();
    if (!name) return `${what}每行写成「名称${separator === '=' ? '=' : ': '}值」：${line.trim()}`;
    const value = line.slice(at + 1).trim();
    out[name] = shown && shown[name] === value ? null : value;
  }
  return out;
}

const NAME = /^[A-Za-z0-9_-]{1,64}$/;

/** What the form sends, or the sentence that says what to fix. `editing` is the server being edited. */
export function inputOf(form: McpForm, tools: string[], editing?: McpServer): McpServerInput | string {
  const name = form.name.trim();
  if (!NAME.test(name)) return '名称只能用英文字母、数字、- 和 _，最多 64 个字符';
  if (form.transport === 'stdio') {
    const command = form.command.trim();
    if (!command) return '请填写启动命令';
    const env = pairs(form.env, '=', editing?.env, '环境变量');
    if (typeof env === 'string') return env;
    return { name, transport: 'stdio', command, args: lines(form.args).map((arg) => arg.trim()), env, tools };
  }
  const url = form.url.trim();
  if (!/^https?:\/\/\S+$/.test(url)) return '请填写以 http:// 或 https:// 开头的服务地址';
  const headers = pairs(form.headers, ':', editing?.headers, '请求头');
  if (typeof headers === 'string') return headers;
  return { name, transport: form.transport, url, headers, tools };
}

/** The command line or the address of a server, in one line. */
export function definitionText(server: McpServer): string {
  if (server.transport !== 'stdio') return server.url ?? '';
  return [server.command ?? '', ...(server.args ?? [])].join(' ');
}

export const transportLabels: Record<McpTransport, string> = {
  stdio: '本地命令（stdio）',
  http: '远程（HTTP）',
  sse: '远程（SSE）',
};
