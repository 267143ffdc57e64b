import { act } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import type { DiagnoseIssue } from '../lib/types';
import { fakeNative, runtimeState, toolStatus } from '../test/fakeNative';
import { renderTools, settle } from '../test/renderTools';
import { planLaunch } from './launch';

afterEach(() => {
  delete window.webkit;
});

describe('planLaunch', () => {
  const base = { noModelConfig: false, agreedConfigPolicy: true, launchAfterApply: true, key: 'sk', model: 'gpt-5.5' };
  test.each([
    ['key and model: write, then launch', {}, { kind: 'run', writeFirst: true, launch: true }],
    ['empty model: launch only', { model: '' }, { kind: 'run', writeFirst: false, launch: true }],
    ['blank model, no key: launch only', { model: '  ', key: '' }, { kind: 'run', writeFirst: false, launch: true }],
    ['model without key', { key: ' ' }, { kind: 'error', message: '请先填写密钥' }],
    ['no model configuration: launch only, no key asked', { noModelConfig: true, key: '' }, { kind: 'run', writeFirst: false, launch: true }],
    ['no launch after apply: write only', { launchAfterApply: false }, { kind: 'run', writeFirst: true, launch: false }],
    ['no launch after apply, no model: nothing', { launchAfterApply: false, model: '' }, { kind: 'nothing' }],
    ['policy not agreed: launch only', { agreedConfigPolicy: false }, { kind: 'run', writeFirst: false, launch: true }],
  ])('%s', (_, over, plan) => {
    expect(planLaunch({ ...base, ...over })).toEqual(plan);
  });
});

const issue = (id: string, fixable = true): DiagnoseIssue => ({
  id,
  kind: id.slice(0, id.indexOf(':')) as DiagnoseIssue['kind'],
  severity: 'high',
  title: `问题 ${id}`,
  detail: '说明',
  fixable,
  fixLabel: '清除',
});

async function selected(toolId: string, key: string, model: string | null, handlers = {}) {
  const native = fakeNative({
    get_tool_runtime_state: () => runtimeState([toolStatus('codex'), toolStatus('vscode', { category: 'IDE' })]),
    ...handlers,
  });
  const hook = await renderTools();
  act(() => hook.result.current.selectTool(toolId));
  if (key) act(() => hook.result.current.setApiKey(key));
  if (model !== null) act(() => hook.result.current.setSelectedModel(model));
  return { ...hook, native };
}

const fails = (text: string) => () => {
  throw text;
};

describe('handleLaunch', () => {
  test.each([
    ['key and model', 'codex', ' sk ', ' gpt-5.4 ', ['diagnose', 'apply_tool_profile', 'launch_tool'], '已写入配置并启动'],
    ['cleared model', 'codex', '', '', ['diagnose', 'launch_tool'], '已启动'],
    ['an editor', 'vscode', '', null, ['diagnose', 'launch_tool'], '已启动'],
  ])('%s', async (_, toolId, key, model, commands, message) => {
    const { result, native } = await selected(toolId, key, model);
    const before = native.calls.length;
    await act(() => result.current.handleLaunch());
    const run = native.calls.slice(before).map((c) => c.cmd).filter((c) => c !== 'get_tool_runtime_state');
    expect(run).toEqual(commands);
    expect(native.callsOf('diagnose')).toEqual([{ toolId }]);
    expect(native.callsOf('launch_tool')).toEqual([{ toolId }]);
    if (commands.includes('apply_tool_profile'))
      expect(native.callsOf('apply_tool_profile')).toEqual([{ toolId, key: 'sk', model: 'gpt-5.4', route: 'relay', replace: false }]);
    expect(result.current.toast).toEqual({ kind: 'ok', msg: message });
    expect(result.current.launching).toBe(false);
  });

  test('a model without a key asks for the key and calls nothing', async () => {
    const { result, native } = await selected('codex', '', 'gpt-5.5');
    const before = native.calls.length;
    await act(() => result.current.handleLaunch());
    expect(result.current.toast).toEqual({ kind: 'err', msg: '请先填写密钥' });
    expect(native.calls.slice(before)).toEqual([]);
  });

  test('success refreshes, failure does not', async () => {
    const ok = await selected('codex', 'sk', 'gpt-5.5');
    const scans = ok.native.callsOf('get_tool_runtime_state').length;
    await act(() => ok.result.current.handleLaunch());
    await settle();
    expect(ok.native.callsOf('get_tool_runtime_state')).toHaveLength(scans + 1);
    ok.unmount();

    const bad = await selected('codex', 'sk', 'gpt-5.5', { launch_tool: fails('启动失败') });
    const badScans = bad.native.callsOf('get_tool_runtime_state').length;
    await act(() => bad.result.current.handleLaunch());
    await settle();
    expect(bad.native.callsOf('get_tool_runtime_state')).toHaveLength(badScans);
  });

  test.each([
    ['launch_tool', '设置脚本权限失败: Operation not permitted (os error 1)', '设置脚本权限失败: Operation not permitted (os error 1)', true],
    ['launch_tool', '请在系统设置中允许 Orvane 控制 Terminal.app', '请在系统设置中允许 Orvane 控制 Terminal.app', true],
    ['launch_tool', '启动 Terminal 失败: No such file or directory (os error 2)', '操作失败：启动 Terminal 失败: No such file or directory (os error 2)', false],
    ['apply_tool_profile', '写入失败: Is a directory (os error 21)', '操作失败：写入失败: Is a directory (os error 21)', false],
  ])('a failure of %s reading %s', async (cmd, text, msg, button) => {
    const { result, native } = await selected('codex', 'sk', 'gpt-5.5', { [cmd]: fails(text) });
    await act(() => result.current.handleLaunch());
    const toast = result.current.toast;
    expect([toast?.kind, toast?.msg, toast?.action?.label]).toEqual(['err', msg, button ? '打开权限设置' : undefined]);
    if (cmd === 'apply_tool_profile') expect(native.callsOf('launch_tool')).toEqual([]);
    expect(result.current.launching).toBe(false);

    native.table.open_system_permissions = fails('打不开');
    act(() => toast?.action?.onClick());
    await settle();
    expect(native.callsOf('open_system_permissions')).toHaveLength(button ? 1 : 0);
  });
});

describe('pre-launch check', () => {
  const variable = issue('env:OPENAI_BASE_URL');
  const issues = [variable, issue('config:codex')];

  async function withIssues(list = issues) {
    const s = await selected('codex', 'sk', 'gpt-5.5', { diagnose: () => list });
    await act(() => s.result.current.handleLaunch());
    return s;
  }

  test('variables alone never block: the tool starts without asking', async () => {
    const { result, native } = await withIssues([variable]);
    expect(result.current.precheckIssues).toBeNull();
    expect(native.callsOf('repair')).toEqual([]);
    expect(native.callsOf('launch_tool')).toEqual([{ toolId: 'codex' }]);
    expect(result.current.toast?.msg).toBe('已写入配置并启动');
  });

  test('an issue that would break the launch opens the dialog and nothing is written or launched', async () => {
    const { result, native } = await withIssues();
    expect(result.current.precheckIssues).toEqual(issues);
    expect(result.current.launching).toBe(false);
    expect(native.callsOf('apply_tool_profile')).toEqual([]);
    expect(native.callsOf('launch_tool')).toEqual([]);
    act(() => result.current.cancelPrecheck());
    expect(result.current.precheckIssues).toBeNull();
  });

  test.each([
    {
      label: 'a reset that succeeds, then the launch',
      list: issues,
      repair: () => '已重置：原文件备份为同名 .orvane-bak，回工具卡片重新接入即可。',
      results: { 'config:codex': { ok: true, msg: '已重置：原文件备份为同名 .orvane-bak，回工具卡片重新接入即可。' } },
      launched: true,
    },
    {
      label: 'a reset that fails: shown as a failure, no launch',
      list: issues,
      repair: fails('备份失败: Is a directory (os error 21)'),
      results: { 'config:codex': { ok: false, msg: '修复失败：备份失败: Is a directory (os error 21)' } },
      launched: false,
    },
    {
      label: 'a runtime installer that started: no launch before the runtime is there',
      list: [issue('runtime:node')],
      repair: () => '已打开 Node.js 的安装窗口，装好后 Orvane 会自动重新检测。',
      results: { 'runtime:node': { ok: true, msg: '已打开 Node.js 的安装窗口，装好后 Orvane 会自动重新检测。' } },
      launched: false,
    },
  ])('fixAndLaunch: $label', async ({ list, repair, results, launched }) => {
    const { result, native } = await withIssues(list);
    native.table.repair = repair;
    await act(() => result.current.fixAndLaunch());
    // Variables are cleared one by one by the user, never by this button.
    expect(native.callsOf('repair')).toEqual([{ issueId: list.at(-1)!.id }]);
    expect(result.current.repairResults).toEqual(results);
    expect(native.callsOf('launch_tool')).toEqual(launched ? [{ toolId: 'codex' }] : []);
    expect(result.current.precheckIssues).toEqual(launched ? null : list);
    expect(result.current.toast?.msg === '已写入配置并启动').toBe(launched);
    expect(result.current.launching).toBe(false);
  });

  test('a variable is cleared on its own and its answer kept, success or failure', async () => {
    const { result, native } = await withIssues();
    native.table.repair = fails('ANTHROPIC_BASE_URL 还定义在 /etc/environment 第 3 行');
    await act(async () => void (await result.current.repairIssue(variable.id)));
    expect(result.current.repairResults[variable.id]).toEqual({
      ok: false,
      msg: '清除失败：ANTHROPIC_BASE_URL 还定义在 /etc/environment 第 3 行',
    });
    native.table.repair = () => '已注释';
    await act(async () => void (await result.current.repairIssue(variable.id)));
    expect(result.current.repairResults[variable.id]).toEqual({ ok: true, msg: '已注释' });
    expect(native.callsOf('launch_tool')).toEqual([]);
  });

  test('launchAnyway launches without repairing or asking again', async () => {
    const { result, native } = await withIssues();
    await act(() => result.current.launchAnyway());
    expect(native.callsOf('repair')).toEqual([]);
    expect(native.callsOf('diagnose')).toHaveLength(1);
    expect(native.callsOf('launch_tool')).toEqual([{ toolId: 'codex' }]);
    expect(result.current.precheckIssues).toBeNull();
  });

  test('a failing diagnosis does not block the launch', async () => {
    const { result, native } = await selected('codex', 'sk', '', { diagnose: fails('x') });
    await act(() => result.current.handleLaunch());
    expect(native.callsOf('launch_tool')).toEqual([{ toolId: 'codex' }]);
    expect(result.current.precheckIssues).toBeNull();
  });
});
