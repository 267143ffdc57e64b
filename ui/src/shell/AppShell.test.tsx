import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../App';

const commands = vi.hoisted(() => ({
  get_app_settings: vi.fn(async () => ({
    version: '9.8.7',
    relayBaseUrl: 'http://127.0.0.1:1/v1',
    relayWebsite: 'https://relay-site.test',
    pricingUrl: 'https://relay-api.test/api/pricing',
    officialBaseUrls: { anthropic: 'a', openai: 'o', gemini: 'g', dashscope: 'd', moonshot: 'm' },
  })),
  get_tool_catalogue: vi.fn(async () => (await import('../test/catalogue')).toolCatalogue),
  get_tool_runtime_state: vi.fn(async () => ({ relayBaseUrl: 'http://127.0.0.1:1/v1', tools: [] })),
  load_saved_keys: vi.fn(async () => null),
  save_saved_keys: vi.fn(async () => true as const),
  is_tool_installed: vi.fn(),
  list_mcp_servers: vi.fn(async () => ({ servers: [], imported: null })),
  window_op: vi.fn(),
}));
vi.mock('../lib/commands', () => ({ found_key: async () => null, ...commands }));
vi.mock('../lib/pricingModels', () => ({ loadPricingModels: async () => null }));

describe('AppShell', () => {
  beforeEach(() => {
    document.documentElement.setAttribute('data-theme', 'light');
    document.documentElement.classList.remove('window-maximized');
    commands.window_op.mockReset().mockResolvedValue(false);
  });

  it('starts on "工具管理" without a header and shows label and kicker on the other pages', async () => {
    render(<App />);
    await waitFor(() => expect(commands.get_tool_runtime_state).toHaveBeenCalled());
    // The version badge shows the core's version.
    expect(await screen.findByText('v9.8.7')).toBeInTheDocument();
    expect(screen.queryByRole('heading')).not.toBeInTheDocument();
    expect(screen.getByText('没有匹配的工具')).toBeInTheDocument();
    const headers: [string, string][] = [
      ['状态总览', 'PULSE'],
      ['MCP 服务', 'MCP'],
      ['本机环境', 'RUNTIME'],
      ['新手说明', 'ACADEMY'],
    ];
    for (const [label, kicker] of headers) {
      fireEvent.click(screen.getByRole('button', { name: label }));
      expect(screen.getByRole('heading', { name: label })).toBeInTheDocument();
      expect(screen.getByText(kicker)).toHaveClass('page-kicker');
    }
  });

  it.each([
    ['dark', 'dark'],
    ['blue', 'light'],
  ])('a stored theme %j shows as %s after the first render', async (stored, shown) => {
    localStorage.setItem('orvane.theme', stored);
    document.documentElement.setAttribute('data-theme', 'dark');
    render(<App />);
    await waitFor(() => expect(document.documentElement.getAttribute('data-theme')).toBe(shown));
  });

  it('marks the document while the window is maximised', async () => {
    commands.window_op.mockImplementation(async (op: string) => op === 'isMaximized');
    render(<App />);
    await waitFor(() => expect(document.documentElement).toHaveClass('window-maximized'));
  });
});
