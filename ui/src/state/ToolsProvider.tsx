/**
 * The shared state of the interface.
 *
 * Wrap the page in <ToolsProvider> and read everything through useTools():
 *
 *   Values  appSettings, catalogue, tools, relayBaseUrl, isScanning, selectedTool, activeCategory, query,
 *           selectedToolStatus, selectedDefinition, officialAvailable, route, apiKey,
 *           activeModelChoices, selectedModel, installing, applying, testing, launching,
 *           launchAfterApply, agreedConfigPolicy, toast, precheckIssues, repairResults,
 *           repairing, pendingPage, tutorialTarget              (see toolsState.ts)
 *   Actions refresh(), install(id), apply(), testConnection(), handleLaunch(),
 *           fixAndLaunch(), repairIssue(id), launchAnyway(), cancelPrecheck(),
 *           selectTool(id), closeTool(),
 *           openTutorial(id), clearPendingPage(), setTutorialTarget(id|null),
 *           setActiveCategory(key), setQuery(text), setRoute(route), setSelectedModel(text),
 *           setApiKey(text), setLaunchAfterApply(b), setAgreedConfigPolicy(b),
 *           openFolder(id), openWebsite(url), showToast(record), dismissToast(), holdToast(b)
 *
 * The endpoints (relay, its website and pricing list, the vendors' APIs) and the version come
 * from the core's build settings through get_app_settings, and every tool's record (name,
 * description, model lists, tutorial) from get_tool_catalogue; the page has no copy of its own.
 * Views look a tool's record up with findDefinition(catalogue, id).
 * Actions have stable identities, never throw, and report failures by toast.
 * `handleLaunch` asks the diagnosis for the selected tool first: when an issue
 * would break this launch (a runtime or the configuration) it only sets
 * `precheckIssues` (the "启动前检查" dialog shows while it is a non-empty list)
 * and the dialog continues with fixAndLaunch / repairIssue / launchAnyway /
 * cancelPrecheck. After a successful install the state watches for the tool
 * (or, after a runtime repair, the runtime) to appear and says so by itself. Views that need the other commands
 * (environments, conflicts, repair, uninstall, window) call lib/commands.ts.
 */
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { findDefinition } from '../data/tools';
import { failureText } from '../lib/failure';
import * as commands from '../lib/commands';
import { loadPricingModels } from '../lib/pricingModels';
import { createActions, toolDisplayName } from './actions';
import { deriveSelection } from './derive';
import { createInstallWatcher, INSTALL_NOT_SEEN } from './installWatcher';
import { RUNTIME_NOT_SEEN } from './repairs';
import { createKeyStore } from './savedKeys';
import type { CoreState, ToolsActions, ToolsState, ToolsValues } from './toolsState';

export type { CategoryKey, PageId, ToastRecord, ToolsState } from './toolsState';

const initialState: CoreState = {
  appSettings: null,
  catalogue: [],
  runtime: null,
  runningScans: 0,
  selectedTool: null,
  activeCategory: 'all',
  query: '',
  routes: {},
  chosenModels: {},
  relayKeys: {},
  officialKeys: {},
  pricingModelGroups: null,
  installing: null,
  applying: false,
  testing: false,
  launching: false,
  launchAfterApply: true,
  agreedConfigPolicy: true,
  toast: null,
  precheckIssues: null,
  repairResults: {},
  repairing: null,
  pendingPage: null,
  tutorialTarget: null,
};

function deriveValues(s: CoreState): ToolsValues {
  const { runtime, runningScans, routes, chosenModels, relayKeys, officialKeys, pricingModelGroups, ...plain } = s;
  const tools = runtime?.tools ?? [];
  const status = tools.find((t) => t.id === s.selectedTool) ?? null;
  const definition = findDefinition(s.catalogue, s.selectedTool) ?? null;
  const selection = deriveSelection({
    selectedTool: s.selectedTool,
    definition,
    status,
    routes,
    chosenModels,
    relayKeys,
    officialKeys,
    pricingModelGroups,
  });
  return {
    ...plain,
    tools,
    relayBaseUrl: runtime?.relayBaseUrl || s.appSettings?.relayBaseUrl || '',
    isScanning: runningScans > 0,
    selectedToolStatus: status,
    selectedDefinition: definition,
    ...selection,
  };
}

const ToolsContext = createContext<ToolsState | null>(null);

export function ToolsProvider({ children }: { children: ReactNode }) {
  const [core, setCore] = useState(initialState);
  const values = useMemo(() => deriveValues(core), [core]);
  const latest = useRef(values);
  latest.current = values;

  // Actions, timers, the key store and the install watcher live as long as the provider.
  const [machinery] = useState(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const later = (ms: number, fn: () => void) => {
      const t = setTimeout(() => {
        timers.delete(t);
        fn();
      }, ms);
      timers.add(t);
    };
    const set = (patch: Partial<CoreState> | ((s: CoreState) => Partial<CoreState>)) =>
      setCore((s) => ({ ...s, ...(typeof patch === 'function' ? patch(s) : patch) }));
    // A key store that cannot take keys fails on every keystroke; say so once.
    let keySaveWarned = false;
    const keyStore = createKeyStore(
      { load: commands.load_saved_keys, save: commands.save_saved_keys },
      (text) => {
        if (keySaveWarned) return;
        keySaveWarned = true;
        actions.showToast({ kind: 'err', msg: failureText('保存密钥失败', text) });
      },
      safeLocalStorage(),
    );
    const watcher = createInstallWatcher({
      isInstalled: commands.is_tool_installed,
      onInstalled: (toolId) => {
        void actions.refresh();
        actions.showToast({ kind: 'ok', msg: `✅ ${toolDisplayName(latest.current, toolId)} 已安装` });
      },
      onGaveUp: () => actions.showToast({ kind: 'err', msg: INSTALL_NOT_SEEN }),
    });
    const runtimeWatcher = createInstallWatcher({
      isInstalled: async (id) =>
        (await commands.check_environments()).some((env) => env.id === id && env.installed && !env.outdated),
      onInstalled: (id) => actions.showToast({ kind: 'ok', msg: `✅ ${runtimeName(id)} 已就绪，可以启动工具了` }),
      onGaveUp: () => actions.showToast({ kind: 'err', msg: RUNTIME_NOT_SEEN }),
    });
    const actions: ToolsActions = createActions({
      get: () => latest.current,
      set,
      later,
      keyStore,
      watchInstall: watcher.start,
      watchRuntime: runtimeWatcher.start,
    });
    let started = false;
    const start = () => {
      if (started) return;
      started = true;
      void commands.get_app_settings().then(
        async (appSettings) => {
          set({ appSettings });
          const groups = await loadPricingModels(appSettings.pricingUrl);
          if (groups) set({ pricingModelGroups: groups });
        },
        (e) => actions.showToast({ kind: 'err', msg: failureText('读取应用设置失败', e) }),
      );
      void commands.get_tool_catalogue().then(
        (catalogue) => set({ catalogue }),
        (e) => actions.showToast({ kind: 'err', msg: failureText('读取工具信息失败', e) }),
      );
      void keyStore.load().then((maps) => set({ relayKeys: maps.relay, officialKeys: maps.official }));
      void actions.refresh();
    };
    const stop = () => {
      watcher.stop();
      runtimeWatcher.stop();
      timers.forEach(clearTimeout);
      timers.clear();
    };
    return { actions, start, stop };
  });

  useEffect(() => {
    machinery.start();
    return machinery.stop;
  }, [machinery]);

  const state = useMemo<ToolsState>(() => ({ ...values, ...machinery.actions }), [values, machinery]);
  return <ToolsContext.Provider value={state}>{children}</ToolsContext.Provider>;
}

export function useTools(): ToolsState {
  const state = useContext(ToolsContext);
  if (state === null) throw new Error('useTools must be used within ToolsProvider');
  return state;
}

const runtimeNames: Record<string, string> = { node: 'Node.js', python: 'Python', rust: 'Rust', go: 'Go' };
const runtimeName = (id: string) => runtimeNames[id] ?? id;

function safeLocalStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
