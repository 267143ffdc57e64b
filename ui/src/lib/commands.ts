// Typed functions, one per native command. Views and state call these, never
// the bridge itself. Names and argument keys follow commandTable.ts.
import { invoke } from './bridge';
import type { WindowOp } from './commandTable';
import type {
  AppSettings,
  DiagnoseIssue,
  EnvStatus,
  FoundKey,
  HistoryEntry,
  HistoryFileDiff,
  McpImportResult,
  McpServer,
  McpServerInput,
  McpServerList,
  McpTestResult,
  Route,
  RuntimeState,
  ToolDefinition,
  VerifyResult,
} from './types';

export const get_app_settings = () => invoke<AppSettings>('get_app_settings');

// Every tool the core knows, in the order the interface shows them.
export const get_tool_catalogue = () => invoke<ToolDefinition[]>('get_tool_catalogue');

export const get_tool_runtime_state = () => invoke<RuntimeState>('get_tool_runtime_state');

// `replace`: the user chose to replace a configuration file that Orvane cannot edit in place.
export const apply_tool_profile = (toolId: string, key: string, model: string, route: Route, replace = false) =>
  invoke<true>('apply_tool_profile', { toolId, key, model, route, replace });

// Null when the tool's files hold no key; `reveal` only when the user chose to keep the key.
export const found_key = (toolId: string, reveal = false) => invoke<FoundKey | null>('found_key', { toolId, reveal });

export const run_tool_install_action = (toolId: string) =>
  invoke<true>('run_tool_install_action', { toolId });

export const uninstall_tool = (toolId: string) => invoke<true>('uninstall_tool', { toolId });

export const launch_tool = (toolId: string) => invoke<true>('launch_tool', { toolId });

export const open_tool_config_folder = (toolId: string) =>
  invoke<true>('open_tool_config_folder', { toolId });

export const open_url = (url: string) => invoke<true>('open_url', { url });

export const open_system_permissions = () => invoke<true>('open_system_permissions');

export const install_environment = (id: string) => invoke<true>('install_environment', { id });

// Answers a sentence saying what the repair did.
export const repair = (issueId: string) => invoke<string>('repair', { issueId });

export const tool_env_conflicts = (toolId: string) =>
  invoke<string[]>('tool_env_conflicts', { toolId });

export const is_tool_installed = (toolId: string) =>
  invoke<boolean>('is_tool_installed', { toolId });

// The native side runs the executable's version probe before it remembers the path.
export const set_tool_path = (toolId: string, path: string) => invoke<true>('set_tool_path', { toolId, path });

export const forget_tool_path = (toolId: string) => invoke<true>('forget_tool_path', { toolId });

export const check_environments = () => invoke<EnvStatus[]>('check_environments');

// Without a tool id the native side diagnoses every tool.
export const diagnose = (toolId?: string) =>
  invoke<DiagnoseIssue[]>('diagnose', toolId === undefined ? {} : { toolId });

// Without a tool id the native side lists every tool's entries. Newest first.
export const list_config_history = (toolId?: string) =>
  invoke<HistoryEntry[]>('list_config_history', toolId === undefined ? {} : { toolId });

export const config_history_diff = (entryId: string) =>
  invoke<HistoryFileDiff[]>('config_history_diff', { entryId });

export const restore_config = (entryId: string, force = false) =>
  invoke<true>('restore_config', { entryId, force });

// Runs the tool itself against its written configuration; may take up to 90 s.
export const verify_tool = (toolId: string) => invoke<VerifyResult>('verify_tool', { toolId });

export const load_saved_keys = (name: string) => invoke<string | null>('load_saved_keys', { name });

export const save_saved_keys = (name: string, value: string) =>
  invoke<true>('save_saved_keys', { name, value });

// Orvane's list of MCP servers; the first call imports what the tools already have.
export const list_mcp_servers = () => invoke<McpServerList>('list_mcp_servers');

export const add_mcp_server = (server: McpServerInput) => invoke<McpServer>('add_mcp_server', { server });

export const edit_mcp_server = (name: string, server: McpServerInput) =>
  invoke<McpServer>('edit_mcp_server', { name, server });

export const remove_mcp_server = (name: string) => invoke<true>('remove_mcp_server', { name });

export const switch_mcp_server = (name: string, toolId: string, on: boolean) =>
  invoke<McpServer>('switch_mcp_server', { name, toolId, on });

export const import_mcp_servers = () => invoke<McpImportResult>('import_mcp_servers');

// Starts the server or connects to it and lists its tools; up to 30 s.
export const test_mcp_server = (name: string) => invoke<McpTestResult>('test_mcp_server', { name });

// Window operations of the title bar. `isMaximized` answers a boolean, the
// others `true`. `setSize` takes logical pixels.
export function window_op(op: 'isMaximized'): Promise<boolean>;
export function window_op(op: 'setSize', size: { width: number; height: number }): Promise<true>;
export function window_op(op: Exclude<WindowOp, 'isMaximized' | 'setSize'>): Promise<true>;
export function window_op(op: WindowOp, extra: Record<string, unknown> = {}): Promise<unknown> {
  return invoke('window', { op, ...extra });
}
