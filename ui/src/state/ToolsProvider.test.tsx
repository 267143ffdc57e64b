import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { toolCatalogue } from '../test/catalogue';
import { appSettings, fakeNative, runtimeState, toolStatus } from '../test/fakeNative';
import { renderTools, settle } from '../test/renderTools';
import { ToolsProvider, useTools } from './ToolsProvider';

afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
});

describe('start and refresh', () => {
  test("a failing first scan leaves no tools, the core's configured relay and a toast", async () => {
    fakeNative({
      get_tool_runtime_state: () => {
        throw '扫描失败: 线程池已停止';
      },
    });
    const { result } = await renderTools();
    expect(result.current.tools).toEqual([]);
    expect(result.current.relayBaseUrl).toBe(appSettings().relayBaseUrl);
    expect(result.current.isScanning).toBe(false);
    expect(result.current.toast).toEqual({ kind: 'err', msg: '读取工具状态失败：扫描失败: 线程池已停止' });
  });

  test('a scan fills tools and the relay base URL; a later failure keeps them', async () => {
    const native = fakeNative();
    const { result } = await renderTools();
    expect(result.current.tools.map((t) => t.id)).toEqual(['codex']);
    expect(result.current.relayBaseUrl).toBe('http://127.0.0.1:43117/v1');

    native.table.get_tool_runtime_state = () => {
      throw 'boom';
    };
    await act(() => result.current.refresh());
    expect(result.current.tools.map((t) => t.id)).toEqual(['codex']);
    expect(result.current.toast?.msg).toBe('读取工具状态失败：boom');
  });

  test("the model lists are asked at the core's pricing URL, once its settings answered", async () => {
    fakeNative();
    const fetchSpy = vi.mocked(globalThis.fetch);
    const { result } = await renderTools();
    expect(result.current.appSettings).toEqual(appSettings());
    expect(fetchSpy.mock.calls.map(([url]) => url)).toEqual([appSettings().pricingUrl]);
  });

  test('a core that cannot give its settings: a toast and no pricing request', async () => {
    fakeNative({
      get_app_settings: () => {
        throw '未知命令: get_app_settings';
      },
      get_tool_runtime_state: () => new Promise(() => undefined),
    });
    const { result } = await renderTools();
    expect(result.current.appSettings).toBeNull();
    expect(result.current.toast).toEqual({ kind: 'err', msg: '读取应用设置失败：未知命令: get_app_settings' });
    expect(vi.mocked(globalThis.fetch)).not.toHaveBeenCalled();
  });

  test("the core's catalogue is asked once at start and gives the selected tool its record", async () => {
    const native = fakeNative();
    const { result } = await renderTools();
    expect(result.current.catalogue).toEqual(toolCatalogue);
    act(() => result.current.selectTool('codex'));
    expect(result.current.selectedDefinition?.name).toBe('Codex CLI');
    expect([result.current.officialAvailable, result.current.selectedModel]).toEqual([true, 'gpt-5.5']);
    await act(() => result.current.refresh());
    expect(native.callsOf('get_tool_catalogue')).toEqual([{}]);
  });

  // Until the catalogue is in, a tool is shown as one the catalogue does not know.
  test.each([
    ['not answered yet', () => new Promise(() => undefined), null],
    [
      'refused',
      () => {
        throw '未知命令: get_tool_catalogue';
      },
      { kind: 'err', msg: '读取工具信息失败：未知命令: get_tool_catalogue' },
    ],
  ])('a catalogue %s: the tools still list, a selected one has no record', async (_, answer, toast) => {
    fakeNative({ get_tool_catalogue: answer });
    const { result } = await renderTools();
    expect([result.current.catalogue, result.current.tools.map((t) => t.id)]).toEqual([[], ['codex']]);
    expect(result.current.toast).toEqual(toast);
    act(() => result.current.selectTool('codex'));
    expect(result.current.selectedDefinition).toBeNull();
    expect([result.current.officialAvailable, result.current.activeModelChoices, result.current.selectedModel]).toEqual([
      false,
      [],
      '',
    ]);
  });

  test('isScanning is true while a scan runs', async () => {
    let answer: (v: unknown) => void = () => undefined;
    fakeNative({ get_tool_runtime_state: () => new Promise((r) => (answer = r)) });
    const { result } = renderHook(() => useTools(), { wrapper: ToolsProvider });
    await settle();
    expect(result.current.isScanning).toBe(true);
    answer(runtimeState());
    await settle();
    expect(result.current.isScanning).toBe(false);
  });

  test('remembered keys are read from the key store at start', async () => {
    fakeNative({ load_saved_keys: ({ name }) => (name === 'orvane.relayKeys' ? '{"codex":"sk-saved"}' : null) });
    const { result } = await renderTools();
    act(() => result.current.selectTool('codex'));
    expect(result.current.apiKey).toBe('sk-saved');
  });

  test('useTools outside the provider is a programming fault', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useTools())).toThrow('useTools must be used within ToolsProvider');
  });
});

describe('selection', () => {
  test('switching route keeps a separate key and model per route, and keys go to the key store', async () => {
    const native = fakeNative({
      get_tool_runtime_state: () => runtimeState([toolStatus('codex', { currentModel: 'gpt-5.4' })]),
    });
    const { result } = await renderTools();
    act(() => result.current.selectTool('codex'));
    expect([result.current.officialAvailable, result.current.route, result.current.selectedModel]).toEqual([true, 'relay', 'gpt-5.4']);

    act(() => result.current.setApiKey('sk-relay'));
    act(() => result.current.setSelectedModel('gpt-5.5'));
    act(() => result.current.setRoute('official'));
    expect([result.current.apiKey, result.current.selectedModel]).toEqual(['', 'gpt-5.5']);
    act(() => result.current.setApiKey('sk-official'));
    act(() => result.current.setSelectedModel('gpt-5.3-codex'));

    act(() => result.current.setRoute('relay'));
    expect([result.current.apiKey, result.current.selectedModel]).toEqual(['sk-relay', 'gpt-5.5']);
    act(() => result.current.setRoute('official'));
    expect([result.current.apiKey, result.current.selectedModel]).toEqual(['sk-official', 'gpt-5.3-codex']);

    await settle();
    expect(native.callsOf('save_saved_keys')).toEqual([
      { name: 'orvane.relayKeys', value: '{"codex":"sk-relay"}' },
      { name: 'orvane.officialKeys', value: '{"codex":"sk-official"}' },
    ]);
    expect(localStorage.length).toBe(0);
  });

  test('a key store that refuses keys is reported once, and the typed key still applies', async () => {
    const native = fakeNative({
      save_saved_keys: () => {
        throw '密钥库不可用: 没有可用的 Secret Service';
      },
    });
    const { result } = await renderTools();
    act(() => result.current.selectTool('codex'));
    act(() => result.current.setApiKey('sk-1'));
    await settle();
    expect(result.current.toast).toEqual({ kind: 'err', msg: '保存密钥失败：密钥库不可用: 没有可用的 Secret Service' });
    act(() => result.current.dismissToast());
    act(() => result.current.setApiKey('sk-12'));
    await settle();
    expect(native.callsOf('save_saved_keys')).toHaveLength(2);
    expect(result.current.toast).toBeNull();
    expect(result.current.apiKey).toBe('sk-12');
  });

  test('setters do nothing without a selected tool', async () => {
    const native = fakeNative();
    const { result } = await renderTools();
    act(() => {
      result.current.setApiKey('sk');
      result.current.setRoute('official');
      result.current.setSelectedModel('x');
    });
    act(() => result.current.selectTool('codex'));
    expect([result.current.apiKey, result.current.route]).toEqual(['', 'relay']);
    expect(native.callsOf('save_saved_keys')).toEqual([]);
  });

  test('openTutorial closes the panel and asks for the guide page', async () => {
    fakeNative();
    const { result } = await renderTools();
    act(() => result.current.selectTool('cursor'));
    act(() => result.current.openTutorial('cursor'));
    expect([result.current.selectedTool, result.current.tutorialTarget, result.current.pendingPage]).toEqual([null, 'cursor', 'courses']);
    act(() => result.current.clearPendingPage());
    expect(result.current.pendingPage).toBeNull();
  });
});

describe('apply and test', () => {
  async function codexWith(key: string, model: string | null, native = fakeNative()) {
    const hook = await renderTools();
    act(() => hook.result.current.selectTool('codex'));
    act(() => hook.result.current.setApiKey(key));
    if (model !== null) act(() => hook.result.current.setSelectedModel(model));
    return { ...hook, native };
  }

  test.each([
    ['no key', '  ', null, '请先填写密钥', '请先填写密钥'],
    ['no key and no model', '', '', '请先填写密钥', '请先填写密钥'],
    ['a cleared model', 'sk', '', '请先选择模型', '请先填写模型名'],
    ['a model of blanks', 'sk', '   ', '请先选择模型', '请先填写模型名'],
  ])('%s: apply and test refuse before calling anything', async (_, key, model, applyMsg, testMsg) => {
    const { result, native } = await codexWith(key, model);
    const fetchSpy = vi.mocked(globalThis.fetch);
    fetchSpy.mockClear();
    await act(() => result.current.apply());
    expect(result.current.toast).toEqual({ kind: 'err', msg: applyMsg });
    await act(() => result.current.testConnection());
    expect(result.current.toast).toEqual({ kind: 'err', msg: testMsg });
    expect(native.callsOf('apply_tool_profile')).toEqual([]);
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  test('apply writes the trimmed key and model, reports by route and refreshes', async () => {
    const { result, native } = await codexWith(' sk-1 ', ' gpt-5.4 ');
    const scans = native.callsOf('get_tool_runtime_state').length;
    await act(() => result.current.apply());
    expect(native.callsOf('apply_tool_profile')).toEqual([{ toolId: 'codex', key: 'sk-1', model: 'gpt-5.4', route: 'relay', replace: false }]);
    expect(result.current.toast).toEqual({ kind: 'ok', msg: '已写入澄岚中转配置' });
    expect(native.callsOf('get_tool_runtime_state')).toHaveLength(scans + 1);
    expect(result.current.applying).toBe(false);

    act(() => result.current.setRoute('official'));
    act(() => result.current.setApiKey('sk-off'));
    await act(() => result.current.apply());
    expect(native.callsOf('apply_tool_profile')[1]).toEqual({ toolId: 'codex', key: 'sk-off', model: 'gpt-5.5', route: 'official', replace: false });
    expect(result.current.toast).toEqual({ kind: 'ok', msg: '已写入官方接口配置' });
  });

  // The file the core cannot edit in place is replaced only from the panel that says so ("替换并写入").
  test('apply over a configuration file that does not parse asks the core to replace it', async () => {
    const native = fakeNative({
      get_tool_runtime_state: () =>
        runtimeState([toolStatus('codex', { name: 'Codex CLI', configError: '第 1 行：内容不完整，缺少值' })]),
    });
    const { result } = await codexWith('sk-1', 'gpt-5.5', native);
    await act(() => result.current.apply());
    expect(native.callsOf('apply_tool_profile')).toEqual([
      { toolId: 'codex', key: 'sk-1', model: 'gpt-5.5', route: 'relay', replace: true },
    ]);
    expect(result.current.toast?.msg).toContain('原来无法解析的文件已替换');
  });

  test('a failed apply shows the native text once, not after the same words again', async () => {
    const native = fakeNative({
      apply_tool_profile: () => {
        throw '写入失败: Permission denied (os error 13)';
      },
    });
    const { result } = await codexWith('sk', 'gpt-5.5', native);
    await act(() => result.current.apply());
    expect(result.current.toast).toEqual({ kind: 'err', msg: '写入失败: Permission denied (os error 13)' });
    expect(result.current.applying).toBe(false);
  });

  test.each([
    ['success', new Response('{}'), { kind: 'ok', msg: '连接成功，模型「gpt-5.4」可用' }],
    [
      'a 401 with a message',
      new Response('{"error":{"message":"令牌无效"}}', { status: 401 }),
      { kind: 'err', msg: '测试失败：令牌无效' },
    ],
  ])('test: %s', async (_, response, toast) => {
    const { result } = await codexWith('sk-1', ' gpt-5.4 ');
    const fetchSpy = vi.mocked(globalThis.fetch).mockClear().mockResolvedValue(response);
    await act(() => result.current.testConnection());
    expect(result.current.toast).toEqual(toast);
    expect(result.current.testing).toBe(false);
    const [url, init] = fetchSpy.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('http://127.0.0.1:43117/v1/chat/completions');
    expect(JSON.parse(String(init.body))).toMatchObject({ model: 'gpt-5.4' });
  });

  test('the Claude desktop app tests in the Anthropic style', async () => {
    fakeNative();
    const { result } = await renderTools();
    act(() => result.current.selectTool('claudedesktop'));
    act(() => result.current.setApiKey('sk'));
    const fetchSpy = vi.mocked(globalThis.fetch).mockClear().mockResolvedValue(new Response('{}'));
    await act(() => result.current.testConnection());
    expect(fetchSpy.mock.calls[0]?.[0]).toBe('http://127.0.0.1:43117/v1/messages');
  });
});

describe('toasts, folders and links', () => {
  test('a second toast replaces the first and keeps its full time', async () => {
    vi.useFakeTimers();
    fakeNative();
    const { result } = await renderTools();
    const first = { kind: 'ok' as const, msg: '一' };
    const second = { kind: 'ok' as const, msg: '二' };
    act(() => result.current.showToast(first));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    act(() => result.current.showToast(second));
    await act(() => vi.advanceTimersByTimeAsync(1500)); // the first one's timer has run out
    expect(result.current.toast).toBe(second);
    await act(() => vi.advanceTimersByTimeAsync(1700));
    expect(result.current.toast).toBeNull();
  });

  test.each([
    ['ok', 3200],
    ['err', 6500],
  ] as const)('a %s toast stays %d ms', async (kind, ms) => {
    vi.useFakeTimers();
    fakeNative();
    const { result } = await renderTools();
    act(() => result.current.showToast({ kind, msg: '提示' }));
    await act(() => vi.advanceTimersByTimeAsync(ms - 1));
    expect(result.current.toast?.msg).toBe('提示');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.toast).toBeNull();
  });

  test('a toast under the pointer stays until the pointer leaves, then goes shortly after', async () => {
    vi.useFakeTimers();
    fakeNative();
    const { result } = await renderTools();
    act(() => result.current.showToast({ kind: 'err', msg: '很长的错误' }));
    act(() => result.current.holdToast(true));
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(result.current.toast?.msg).toBe('很长的错误');
    act(() => result.current.holdToast(false));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(result.current.toast?.msg).toBe('很长的错误');
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(result.current.toast).toBeNull();
  });

  test('an equal but newer toast is not cleared by the older timer', async () => {
    vi.useFakeTimers();
    fakeNative();
    const { result } = await renderTools();
    act(() => result.current.showToast({ kind: 'ok', msg: '同' }));
    await act(() => vi.advanceTimersByTimeAsync(3000));
    act(() => result.current.showToast({ kind: 'ok', msg: '同' }));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(result.current.toast?.msg).toBe('同');
    act(() => result.current.dismissToast());
    expect(result.current.toast).toBeNull();
  });

  test.each([
    ['openFolder', 'open_tool_config_folder', '打开目录失败：'],
    ['openWebsite', 'open_url', '打开链接失败：'],
  ] as const)('%s failure is shown with its prefix', async (action, cmd, prefix) => {
    fakeNative({
      [cmd]: () => {
        throw '打开失败: 找不到程序';
      },
    });
    const { result } = await renderTools();
    await act(() => result.current[action]('codex'));
    expect(result.current.toast).toEqual({ kind: 'err', msg: prefix + '打开失败: 找不到程序' });
  });
});
