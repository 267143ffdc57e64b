import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { continueConfigBlock, findDefinition, toolDefinitions } from './tools';

const publicDir = join(import.meta.dirname, '..', '..', 'public');
const relay = 'http://127.0.0.1:43117/v1';

describe('tool definitions', () => {
  test('21 tools in catalogue order', () => {
    expect(toolDefinitions.map((d) => d.id)).toEqual([
      'claude', 'codex', 'gemini', 'opencode', 'qwencode', 'codebuddy', 'openclaw', 'zeroclaw', 'picoclaw',
      'nanobot', 'hermes', 'claudedesktop', 'codexdesktop', 'workbuddy', 'clawx', 'qoder', 'cursor', 'vscode',
      'windsurf', 'trae', 'traecn',
    ]);
  });

  test.each([
    ['clawx', 5],
    ['qoder', 4],
    ['cursor', 5],
    ['vscode', 6],
    ['windsurf', 6],
    ['trae', 6],
    ['traecn', 6],
  ])('%s cannot be configured and has a website and a %d-step tutorial', (id, steps) => {
    const d = findDefinition(id);
    expect(d?.noModelConfig).toBe(true);
    expect(d?.website).toMatch(/^https:\/\//);
    expect(d?.tutorial?.(relay).steps).toHaveLength(steps);
    expect([d?.defaultModel, d?.modelChoices]).toEqual(['', []]);
  });

  test('lookups are exact', () => {
    expect(findDefinition('aider')).toBeUndefined();
    expect(findDefinition('Codex')).toBeUndefined();
    expect(findDefinition(null)).toBeUndefined();
    expect(findDefinition('claudedesktop')?.official).toBeUndefined();
    expect(findDefinition('codexdesktop')?.official?.models).toContain('gpt-5.3-codex');
  });

  test('the Continue block is a step of its own lines after the first line', () => {
    const step = findDefinition('vscode')?.tutorial?.(relay).steps[4] ?? '';
    const lines = step.split('\n');
    expect(lines).toHaveLength(14);
    expect(lines.slice(1).join('\n')).toBe(continueConfigBlock(relay));
    expect(lines[8]).toBe(`    apiBase: ${relay}`);
    expect(findDefinition('trae')?.tutorial?.(relay).steps[4]).toBe(findDefinition('windsurf')?.tutorial?.(relay).steps[4]);
  });

  // The relay address is the core's setting; the only other addresses are Open VSX's pages.
  test.each([
    ['clawx', 1],
    ['qoder', 0],
    ['cursor', 1],
    ['vscode', 1],
    ['windsurf', 1],
    ['trae', 1],
    ['traecn', 1],
  ])('the %s tutorial quotes the given relay address %d time(s) and no other relay', (id, times) => {
    const tutorial = findDefinition(id)?.tutorial?.('https://other-relay.test/v1');
    const text = [...(tutorial?.steps ?? []), tutorial?.note].join('\n');
    const addresses = text.match(/https?:\/\/[^\s（）]+/g) ?? [];
    expect(addresses.filter((a) => a === 'https://other-relay.test/v1')).toHaveLength(times);
    expect(addresses.filter((a) => a !== 'https://other-relay.test/v1' && !a.startsWith('https://open-vsx.org/'))).toEqual([]);
  });

  test.each(toolDefinitions.map((d) => d.id))('%s has its logo file', (id) => {
    const png = ['zeroclaw', 'picoclaw', 'nanobot', 'hermes'].includes(id);
    expect(existsSync(join(publicDir, 'icons', 'tools', `${id}.${png ? 'png' : 'svg'}`))).toBe(true);
    expect(existsSync(join(publicDir, 'icons', 'tools', `${id}.${png ? 'svg' : 'png'}`))).toBe(false);
  });
});
