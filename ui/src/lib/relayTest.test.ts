import { describe, expect, test, vi } from 'vitest';
import { toolCatalogue } from '../test/catalogue';
import { findDefinition } from '../data/tools';
import { readErrorMessage, requestStyleOf, testRelayConnection } from './relayTest';

function mockFetch(response: Response | Error | string) {
  return vi.spyOn(globalThis, 'fetch').mockImplementation(async () => {
    if (!(response instanceof Response)) throw response;
    return response;
  });
}

const sent = (spy: ReturnType<typeof mockFetch>) => {
  const [url, init] = spy.mock.calls[0] as [string, RequestInit];
  return { url, method: init.method, headers: init.headers, body: init.body };
};

describe('testRelayConnection requests', () => {
  test('anthropic style: /messages, key header, client headers, max_tokens 16', async () => {
    const spy = mockFetch(new Response('{}', { status: 200 }));
    await expect(testRelayConnection('https://r.example/v1', 'sk-a', 'claude-sonnet-5', 'anthropic')).resolves.toEqual({ ok: true });
    expect(sent(spy)).toEqual({
      url: 'https://r.example/v1/messages',
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        'x-api-key': 'sk-a',
        'anthropic-version': '2023-06-01',
        'user-agent': 'claude-cli/2.1.195 (external, cli)',
        'x-app': 'cli',
      },
      body: '{"model":"claude-sonnet-5","max_tokens":16,"messages":[{"role":"user","content":"ping"}]}',
    });
  });

  test('openai style: /chat/completions, bearer header, max_tokens 1 last', async () => {
    const spy = mockFetch(new Response(null, { status: 204 }));
    await expect(testRelayConnection('https://r.example/v1', 'sk-o', 'gpt-5.5', 'openai')).resolves.toEqual({ ok: true });
    expect(sent(spy)).toEqual({
      url: 'https://r.example/v1/chat/completions',
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer sk-o' },
      body: '{"model":"gpt-5.5","messages":[{"role":"user","content":"ping"}],"max_tokens":1}',
    });
  });

  test('the style defaults to openai', async () => {
    const spy = mockFetch(new Response('{}'));
    await testRelayConnection('https://r.example/v1', 'k', 'm');
    expect(sent(spy).url).toBe('https://r.example/v1/chat/completions');
  });

  test.each([
    ['https://r.example/v1', 'https://r.example/v1/messages'],
    ['https://r.example/v1/', 'https://r.example/v1/messages'],
    ['https://r.example/v1//', 'https://r.example/v1//messages'],
  ])('base %s gives %s', async (base, url) => {
    const spy = mockFetch(new Response('{}'));
    await testRelayConnection(base, 'k', 'm', 'anthropic');
    expect(sent(spy).url).toBe(url);
  });

  test.each([
    ['claude', 'anthropic'],
    ['claudedesktop', 'anthropic'],
    ['codex', 'openai'],
    ['opencode', 'openai'],
    ['aider', 'openai'], // not in the catalogue
  ])('tool %s tests in the %s style', (id, style) => {
    expect(requestStyleOf(findDefinition(toolCatalogue, id))).toBe(style);
  });
});

describe('failures', () => {
  const json = (status: number, body: unknown) =>
    new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

  test.each([
    ['error object message', json(401, { error: { message: '无效的令牌', type: 'auth' } }), '无效的令牌'],
    ['top-level message', json(403, { message: '余额不足' }), '余额不足'],
    ['empty error message falls to top level', json(400, { error: { message: '' }, message: '模型不存在' }), '模型不存在'],
    ['empty error message, no top level', json(400, { error: { message: '' } }), 'HTTP 400'],
    ['error given as a text', json(429, { error: 'rate limited' }), 'HTTP 429'],
    ['HTML body', new Response('<html>Bad Gateway</html>', { status: 502 }), 'HTTP 502'],
    ['JSON null body', json(500, null), 'HTTP 500'],
  ])('%s', async (_, response, message) => {
    mockFetch(response.clone());
    await expect(testRelayConnection('https://r.example/v1', 'k', 'm')).resolves.toEqual({ ok: false, message });
    await expect(readErrorMessage(response)).resolves.toBe(message);
  });

  test.each([
    [new TypeError('Failed to fetch'), '无法连接中转服务器：Failed to fetch'],
    [new TypeError('Load failed'), '无法连接中转服务器：Load failed'],
    ['refused', '无法连接中转服务器：refused'],
  ])('a request without an answer (%s) reads in Chinese and does not throw', async (error, message) => {
    mockFetch(error);
    await expect(testRelayConnection('https://r.example/v1', 'k', 'm')).resolves.toEqual({ ok: false, message });
  });
});
