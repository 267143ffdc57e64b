// A stand-in for the native side in unit tests: answers bridge messages from
// a table of handlers and records every call.
import { vi } from 'vitest';
import type { AppSettings, RuntimeState, ToolStatus } from '../lib/types';
import { toolCatalogue } from './catalogue';

type Handler = (args: Record<string, unknown>) => unknown;

export function toolStatus(id: string, over: Partial<ToolStatus> = {}): ToolStatus {
  return {
    id,
    name: id,
    category: 'CLI Code',
    installed: true,
    installedPath: `/usr/local/bin/${id}`,
    configPath: '',
    version: '1.0.0',
    currentModel: '',
    configured: false,
    noModelConfig: false,
    hasOfficial: false,
    statusText: '已安装，未启用',
    chosenPath: null,
    chosenPathMissing: false,
    configError: '',
    ...over,
  };
}

export const runtimeState = (tools: ToolStatus[] = [toolStatus('codex', { name: 'Codex CLI' })]): RuntimeState => ({
  relayBaseUrl: 'http://127.0.0.1:43117/v1',
  tools,
});

// What the core's build settings give in these tests: a loopback relay and made-up sites.
export const appSettings = (): AppSettings => ({
  version: '0.1.0',
  relayBaseUrl: 'http://127.0.0.1:43117/v1',
  relayWebsite: 'https://relay-site.test',
  pricingUrl: 'https://relay-api.test/api/pricing',
  officialBaseUrls: {
    anthropic: 'https://anthropic.test',
    openai: 'https://openai.test/v1',
    gemini: 'https://gemini.test',
    dashscope: 'https://dashscope.test/compatible-mode/v1',
    moonshot: 'https://moonshot.test/v1',
  },
});

const defaults: Record<string, Handler> = {
  get_app_settings: () => appSettings(),
  get_tool_catalogue: () => toolCatalogue,
  get_tool_runtime_state: () => runtimeState(),
  load_saved_keys: () => null,
  save_saved_keys: () => true,
  diagnose: () => [],
  apply_tool_profile: () => true,
  launch_tool: () => true,
  run_tool_install_action: () => true,
  is_tool_installed: () => false,
  open_system_permissions: () => true,
  open_tool_config_folder: () => true,
  open_url: () => true,
  repair: () => '已修复',
  check_environments: () => [],
  found_key: () => null,
};

// Handlers answer a value, or fail by throwing a text.
export function fakeNative(handlers: Record<string, Handler> = {}) {
  const table = { ...defaults, ...handlers };
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const postMessage = vi.fn(async ({ cmd, args }: { cmd: string; args: Record<string, unknown> }) => {
    calls.push({ cmd, args });
    const handler = table[cmd];
    if (!handler) return { ok: false, error: `command not found: ${cmd}` };
    try {
      return { ok: true, value: await handler(args) };
    } catch (e) {
      return { ok: false, error: String(e) };
    }
  });
  window.webkit = { messageHandlers: { orvane: { postMessage } } };
  // The relay's pricing list is out of reach in unit tests.
  vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('Failed to fetch'));
  return {
    table,
    calls,
    callsOf: (cmd: string) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    commands: () => calls.map((c) => c.cmd),
  };
}
