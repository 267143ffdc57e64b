// The actions of the shared state. Each one reads the state once when it
// starts (tool, key, model and route are captured then), catches its own
// failures and reports them by toast; none throws to the view.
import { findDefinition } from '../data/tools';
import { errorText } from '../lib/bridge';
import { failureText } from '../lib/failure';
import * as commands from '../lib/commands';
import { requestStyleOf, testRelayConnection } from '../lib/relayTest';
import type { DiagnoseIssue } from '../lib/types';
import { chosenModelKey } from './derive';
import { launchSuccessMessage, needsPermissionButton, planLaunch, profileWrittenMessage } from './launch';
import { blocksLaunch, repairFailed, repairSucceeded } from './repairs';
import type { KeyStore } from './savedKeys';
import type { CoreState, ToastRecord, ToolsActions, ToolsValues } from './toolsState';

export const TOAST_MS = 3200;
// An error stays at least 6 s on screen; the margin covers the render after the timer starts.
export const ERROR_TOAST_MS = 6500;
// A toast whose time ran out while the pointer was over it goes this long after the pointer leaves.
export const TOAST_LINGER_MS = 1500;
export const INSTALL_BUSY_MS = 2000;
// After a write over a configuration file that did not parse.
export const REPLACED_NOTE = '；原来无法解析的文件已替换，旧内容可在「历史记录」恢复';

type Patch = Partial<CoreState> | ((s: CoreState) => Partial<CoreState>);

export interface ActionContext {
  get(): ToolsValues; // the values of the latest render
  set(patch: Patch): void;
  later(ms: number, fn: () => void): void; // a timer that ends with the provider
  keyStore: KeyStore;
  watchInstall(toolId: string): void;
  watchRuntime(runtimeId: string): void;
}

export function toolDisplayName(values: ToolsValues, toolId: string): string {
  return values.tools.find((t) => t.id === toolId)?.name ?? findDefinition(values.catalogue, toolId)?.name ?? '工具';
}

export function createActions(ctx: ActionContext): ToolsActions {
  const { get, set, later } = ctx;
  let installingNow: string | null = null;

  // The toast on screen, whether the pointer is over it and whether its time ran out meanwhile.
  let shown: { toast: ToastRecord; held: boolean; due: boolean } | null = null;
  const removeToast = (toast: ToastRecord) => {
    if (shown?.toast === toast) shown = null;
    set((s) => (s.toast === toast ? { toast: null } : {}));
  };
  const showToast = (toast: ToastRecord) => {
    const entry = { toast, held: false, due: false };
    shown = entry;
    set({ toast });
    later(toast.kind === 'err' ? ERROR_TOAST_MS : TOAST_MS, () => {
      if (entry.held) entry.due = true;
      else removeToast(toast);
    });
  };
  const holdToast = (held: boolean) => {
    const entry = shown;
    if (entry === null) return;
    entry.held = held;
    if (!held && entry.due) later(TOAST_LINGER_MS, () => !entry.held && removeToast(entry.toast));
  };
  const ok = (msg: string) => showToast({ kind: 'ok', msg });
  const err = (msg: string) => showToast({ kind: 'err', msg });

  async function refresh() {
    set((s) => ({ runningScans: s.runningScans + 1 }));
    try {
      const runtime = await commands.get_tool_runtime_state();
      set({ runtime });
    } catch (e) {
      err(failureText('读取工具状态失败', e));
    } finally {
      set((s) => ({ runningScans: s.runningScans - 1 }));
    }
  }

  // Steps of "启动工具" after the pre-launch check: write the profile when a
  // model is filled in, then launch.
  async function launchSteps(s: ToolsValues) {
    const toolId = s.selectedTool;
    if (toolId === null) return;
    const key = s.apiKey.trim();
    const model = s.selectedModel.trim();
    const plan = planLaunch({
      noModelConfig: s.selectedDefinition?.noModelConfig === true,
      agreedConfigPolicy: s.agreedConfigPolicy,
      launchAfterApply: s.launchAfterApply,
      key,
      model,
    });
    if (plan.kind === 'nothing') return;
    if (plan.kind === 'error') return err(plan.message);

    set({ launching: true });
    try {
      if (plan.writeFirst)
        await commands.apply_tool_profile(toolId, key, model, s.route, Boolean(s.selectedToolStatus?.configError));
      if (plan.launch) await commands.launch_tool(toolId);
      ok(launchSuccessMessage(plan.writeFirst, plan.launch, s.route));
      void refresh();
    } catch (e) {
      const text = errorText(e);
      if (needsPermissionButton(text)) {
        const openSettings = () => void commands.open_system_permissions().catch(() => undefined);
        showToast({ kind: 'err', msg: text, action: { label: '打开权限设置', onClick: openSettings } });
      } else {
        err(failureText('操作失败', text));
      }
    } finally {
      set({ launching: false });
    }
  }

  // Runs one repair and keeps its result for the dialog; a runtime repair
  // opens an installer, which is then watched until the runtime is ready.
  async function repairIssue(issueId: string): Promise<boolean> {
    set({ repairing: issueId });
    let result;
    try {
      result = repairSucceeded(await commands.repair(issueId));
      if (issueId.startsWith('runtime:')) ctx.watchRuntime(issueId.slice('runtime:'.length));
    } catch (e) {
      result = repairFailed(issueId, errorText(e));
    }
    set((st) => ({ repairing: null, repairResults: { ...st.repairResults, [issueId]: result } }));
    return result.ok;
  }

  return {
    refresh,
    showToast,
    holdToast,
    dismissToast: () => {
      shown = null;
      set({ toast: null });
    },

    async install(toolId) {
      if (installingNow !== null) return;
      installingNow = toolId;
      set({ installing: toolId });
      const done = () => {
        installingNow = null;
        set({ installing: null });
      };
      const definition = findDefinition(get().catalogue, toolId);
      try {
        await commands.run_tool_install_action(toolId);
        if (definition?.noBuildHere) {
          ok('已在浏览器打开官网；这个应用暂无本系统版本');
          return done();
        }
        ok(definition?.installPage ? '已在浏览器打开下载页，装好后点「刷新」确认' : '安装窗口已打开，装好后点「刷新」确认');
        ctx.watchInstall(toolId);
        later(INSTALL_BUSY_MS, done);
      } catch (e) {
        err(failureText('启动安装失败', e));
        done();
      }
    },

    async apply() {
      const s = get();
      if (s.selectedTool === null) return;
      const key = s.apiKey.trim();
      const model = s.selectedModel.trim();
      if (key === '') return err('请先填写密钥');
      if (model === '') return err('请先选择模型');
      set({ applying: true });
      try {
        await commands.apply_tool_profile(s.selectedTool, key, model, s.route, Boolean(s.selectedToolStatus?.configError));
        ok(profileWrittenMessage(s.route) + (s.selectedToolStatus?.configError ? REPLACED_NOTE : ''));
        await refresh();
      } catch (e) {
        err(failureText('写入失败', e));
      } finally {
        set({ applying: false });
      }
    },

    async testConnection() {
      const s = get();
      if (s.selectedTool === null) return;
      const key = s.apiKey.trim();
      const model = s.selectedModel.trim();
      if (key === '') return err('请先填写密钥');
      if (model === '') return err('请先填写模型名');
      set({ testing: true });
      try {
        const result = await testRelayConnection(s.relayBaseUrl, key, model, requestStyleOf(s.selectedDefinition));
        if (result.ok) ok(`连接成功，模型「${model}」可用`);
        else err('测试失败：' + (result.message || '未知错误'));
      } finally {
        set({ testing: false });
      }
    },

    // Asks the diagnosis for the tool first; only an issue that would break this
    // launch opens the pre-launch dialog (it lists the variables too).
    async handleLaunch() {
      const s = get();
      const toolId = s.selectedTool;
      if (toolId === null) return;
      const plan = planLaunch({
        noModelConfig: s.selectedDefinition?.noModelConfig === true,
        agreedConfigPolicy: s.agreedConfigPolicy,
        launchAfterApply: s.launchAfterApply,
        key: s.apiKey,
        model: s.selectedModel,
      });
      if (plan.kind === 'nothing') return;
      if (plan.kind === 'error') return err(plan.message);

      set({ launching: true });
      let issues: DiagnoseIssue[] = [];
      try {
        issues = await commands.diagnose(toolId);
      } catch {
        // The diagnosis never blocks a launch.
      }
      if (issues.some(blocksLaunch))
        return set({ launching: false, precheckIssues: issues, repairResults: {}, repairing: null });
      await launchSteps(s);
    },

    repairIssue,

    // Repairs what blocks the launch, in order. The tool starts only when every
    // repair succeeded and no installer still has to run; otherwise the dialog
    // stays with each result.
    async fixAndLaunch() {
      const blocking = (get().precheckIssues ?? []).filter((issue) => blocksLaunch(issue) && issue.fixable);
      set({ launching: true });
      let allFixed = true;
      for (const issue of blocking) {
        if (!(await repairIssue(issue.id))) allFixed = false;
      }
      set({ launching: false });
      if (!allFixed || blocking.some((issue) => issue.kind === 'runtime')) return;
      set({ precheckIssues: null });
      await launchSteps(get());
    },

    async launchAnyway() {
      set({ precheckIssues: null });
      await launchSteps(get());
    },

    cancelPrecheck: () => set({ precheckIssues: null }),

    selectTool: (toolId) => set({ selectedTool: toolId }),
    // A route picked but never written does not outlive the panel: it opens again on the file's route.
    closeTool: () =>
      set((s) => {
        const routes = { ...s.routes };
        if (s.selectedTool !== null) delete routes[s.selectedTool];
        return { selectedTool: null, routes };
      }),
    openTutorial: (toolId) => set({ selectedTool: null, tutorialTarget: toolId, pendingPage: 'courses' }),
    clearPendingPage: () => set({ pendingPage: null }),
    setTutorialTarget: (toolId) => set({ tutorialTarget: toolId }),
    setActiveCategory: (activeCategory) => set({ activeCategory }),
    setQuery: (query) => set({ query }),
    setLaunchAfterApply: (launchAfterApply) => set({ launchAfterApply }),
    setAgreedConfigPolicy: (agreedConfigPolicy) => set({ agreedConfigPolicy }),

    setRoute(route) {
      const toolId = get().selectedTool;
      if (toolId !== null) set((s) => ({ routes: { ...s.routes, [toolId]: route } }));
    },

    setSelectedModel(model) {
      const { selectedTool, route } = get();
      if (selectedTool === null) return;
      set((s) => ({ chosenModels: { ...s.chosenModels, [chosenModelKey(selectedTool, route)]: model } }));
    },

    setApiKey(key) {
      const { selectedTool, route } = get();
      if (selectedTool === null) return;
      const maps = ctx.keyStore.set(route, selectedTool, key);
      set({ relayKeys: maps.relay, officialKeys: maps.official });
    },

    async openFolder(toolId) {
      try {
        await commands.open_tool_config_folder(toolId);
      } catch (e) {
        err(failureText('打开目录失败', e));
      }
    },

    async openWebsite(url) {
      try {
        await commands.open_url(url);
      } catch (e) {
        err(failureText('打开链接失败', e));
      }
    },
  };
}
