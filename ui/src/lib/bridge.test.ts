import { afterEach, describe, expect, test, vi } from 'vitest';
import { invoke, NO_BRIDGE } from './bridge';
import { apply_tool_profile, diagnose, window_op } from './commands';

function installHandler(postMessage: (m: unknown) => Promise<unknown>) {
  const spy = vi.fn(postMessage);
  window.webkit = { messageHandlers: { orvane: { postMessage: spy } } };
  return spy;
}

afterEach(() => {
  delete window.webkit;
});

describe('invoke', () => {
  test('sends cmd and args and resolves with the value of a success envelope', async () => {
    const spy = installHandler(async () => ({ ok: true, value: { relayBaseUrl: 'x', tools: [] } }));
    await expect(invoke('get_tool_runtime_state')).resolves.toEqual({ relayBaseUrl: 'x', tools: [] });
    expect(spy).toHaveBeenCalledWith({ cmd: 'get_tool_runtime_state', args: {} });
  });

  test.each([
    ['failure envelope', async () => ({ ok: false, error: '写入失败: 磁盘已满' }), '写入失败: 磁盘已满'],
    ['rejected promise with an Error', async () => Promise.reject(new Error('command not found: nope')), 'command not found: nope'],
    ['rejected promise with a text', async () => Promise.reject('参数错误'), '参数错误'],
    ['dropped reply (undefined)', async () => undefined, 'launch_tool: 本机服务没有回应'],
  ])('rejects with the text on a %s', async (_, reply, text) => {
    installHandler(reply);
    await expect(invoke('launch_tool', { toolId: 'codex' })).rejects.toBe(text);
  });

  test('rejects when the page runs without the bridge', async () => {
    await expect(invoke('check_environments')).rejects.toBe(NO_BRIDGE);
  });
});

describe('command functions', () => {
  test.each([
    [() => apply_tool_profile('codex', 'sk-1', 'gpt-5.5', 'relay'), { cmd: 'apply_tool_profile', args: { toolId: 'codex', key: 'sk-1', model: 'gpt-5.5', route: 'relay', replace: false } }],
    [() => apply_tool_profile('codex', 'sk-1', 'gpt-5.5', 'relay', true), { cmd: 'apply_tool_profile', args: { toolId: 'codex', key: 'sk-1', model: 'gpt-5.5', route: 'relay', replace: true } }],
    [() => diagnose(), { cmd: 'diagnose', args: {} }],
    [() => diagnose('claude'), { cmd: 'diagnose', args: { toolId: 'claude' } }],
    [() => window_op('setSize', { width: 1160, height: 680 }), { cmd: 'window', args: { op: 'setSize', width: 1160, height: 680 } }],
  ])('sends the native argument keys (%#)', async (call, message) => {
    const spy = installHandler(async () => ({ ok: true, value: true }));
    await call();
    expect(spy).toHaveBeenCalledWith(message);
  });
});
