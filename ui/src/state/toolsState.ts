// The shared state's shape, as the views see it through useTools().
import type { PricingModelGroups } from '../lib/pricingModels';
import type {
  AppSettings,
  DiagnoseIssue,
  Route,
  RuntimeState,
  ToolCategory,
  ToolDefinition,
  ToolStatus,
} from '../lib/types';
import type { KeyMap } from './derive';
import type { RepairResult } from './repairs';

export type PageId = 'news' | 'apps' | 'mcp' | 'localLlm' | 'courses';
export type CategoryKey = 'all' | ToolCategory;

export interface ToastRecord {
  kind: 'ok' | 'err';
  msg: string;
  action?: { label: string; onClick: () => void };
}

// Fields the views read exactly as the provider keeps them.
interface PlainFields {
  appSettings: AppSettings | null; // the core's build settings, once get_app_settings answered
  // Every tool the core knows (get_tool_catalogue); empty until it answered, so that views behave
  // then as for a tool without a definition.
  catalogue: ToolDefinition[];
  selectedTool: string | null;
  activeCategory: CategoryKey;
  query: string;
  installing: string | null;
  applying: boolean;
  testing: boolean;
  launching: boolean;
  launchAfterApply: boolean;
  agreedConfigPolicy: boolean;
  toast: ToastRecord | null;
  precheckIssues: DiagnoseIssue[] | null;
  // Results of the repairs started from the pre-launch check, by issue id; the
  // issue being repaired right now.
  repairResults: Record<string, RepairResult>;
  repairing: string | null;
  pendingPage: PageId | null;
  tutorialTarget: string | null;
}

// What the provider keeps; everything else is derived from it.
export interface CoreState extends PlainFields {
  runtime: RuntimeState | null;
  runningScans: number;
  routes: Record<string, Route>;
  chosenModels: Record<string, string>;
  relayKeys: KeyMap;
  officialKeys: KeyMap;
  pricingModelGroups: PricingModelGroups | null;
}

export interface ToolsValues extends PlainFields {
  tools: ToolStatus[];
  relayBaseUrl: string;
  isScanning: boolean;
  selectedToolStatus: ToolStatus | null;
  selectedDefinition: ToolDefinition | null;
  officialAvailable: boolean;
  unapplied: boolean;
  route: Route;
  apiKey: string;
  activeModelChoices: string[];
  selectedModel: string;
}

export interface ToolsActions {
  refresh(): Promise<void>;
  install(toolId: string): Promise<void>;
  apply(): Promise<void>;
  testConnection(): Promise<void>;
  handleLaunch(): Promise<void>;
  fixAndLaunch(): Promise<void>;
  repairIssue(issueId: string): Promise<boolean>;
  launchAnyway(): Promise<void>;
  cancelPrecheck(): void;
  selectTool(toolId: string): void;
  closeTool(): void;
  openTutorial(toolId: string): void;
  clearPendingPage(): void;
  setTutorialTarget(toolId: string | null): void;
  setActiveCategory(category: CategoryKey): void;
  setQuery(query: string): void;
  setRoute(route: Route): void;
  setSelectedModel(model: string): void;
  setApiKey(key: string): void;
  setLaunchAfterApply(value: boolean): void;
  setAgreedConfigPolicy(value: boolean): void;
  openFolder(toolId: string): Promise<void>;
  openWebsite(url: string): Promise<void>;
  showToast(toast: ToastRecord): void;
  dismissToast(): void;
  holdToast(held: boolean): void; // the pointer is over the toast: it stays until it leaves
}

export type ToolsState = ToolsValues & ToolsActions;
