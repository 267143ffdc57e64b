// The key test: one tiny chat request to the relay in the tool's request
// style. Only the outcome matters; the reply is not read.
import type { RequestStyle, ToolDefinition } from './types';

export type { RequestStyle } from './types';

export interface TestResult {
  ok: boolean;
  message?: string;
}

// The style the tool's record names; a tool the catalogue does not know tests in the OpenAI style.
export const requestStyleOf = (definition: Pick<ToolDefinition, 'requestStyle'> | null | undefined): RequestStyle =>
  definition?.requestStyle ?? 'openai';

interface RelayRequest {
  url: string;
  headers: Record<string, string>;
  body: string;
}

function buildRequest(baseUrl: string, key: string, model: string, style: RequestStyle): RelayRequest {
  const base = baseUrl.endsWith('/') ? baseUrl.slice(0, -1) : baseUrl;
  const messages = [{ role: 'user', content: 'ping' }];
  if (style === 'anthropic') {
    return {
      url: `${base}/messages`,
      headers: {
        'Content-Type': 'application/json',
        'x-api-key': key,
        'anthropic-version': '2023-06-01',
        'user-agent': 'claude-cli/2.1.195 (external, cli)',
        'x-app': 'cli',
      },
      body: JSON.stringify({ model, max_tokens: 16, messages }),
    };
  }
  return {
    url: `${base}/chat/completions`,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
    body: JSON.stringify({ model, messages, max_tokens: 1 }),
  };
}

const nonEmptyText = (v: unknown): v is string => typeof v === 'string' && v !== '';

// A readable error from an answer that is not a success.
export async function readErrorMessage(response: Response): Promise<string> {
  const fallback = `HTTP ${response.status}`;
  try {
    const body = (await response.json()) as { error?: unknown; message?: unknown } | null;
    const error = body?.error as { message?: unknown } | undefined;
    if (typeof error === 'object' && error !== null && nonEmptyText(error.message)) return error.message;
    if (nonEmptyText(body?.message)) return body.message;
  } catch {
    // Not JSON: the status is all there is.
  }
  return fallback;
}

// Never throws: every failure becomes { ok: false, message }.
export async function testRelayConnection(
  baseUrl: string,
  key: string,
  model: string,
  style: RequestStyle = 'openai',
): Promise<TestResult> {
  const { url, headers, body } = buildRequest(baseUrl, key, model, style);
  try {
    const response = await fetch(url, { method: 'POST', headers, body });
    if (response.ok) return { ok: true };
    return { ok: false, message: await readErrorMessage(response) };
  } catch (e) {
    // No answer at all: the web view's own reason, after a sentence the user can read.
    return { ok: false, message: '无法连接中转服务器：' + (e instanceof Error ? e.message : String(e)) };
  }
}
