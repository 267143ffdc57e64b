import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { definitionOf, toolCatalogue } from '../test/catalogue';
import { fillTutorial, findDefinition, tutorialDefinitions, tutorialQuotesRelay } from './tools';

const logoDir = join(import.meta.dirname, '..', '..', 'public', 'icons', 'tools');
const relay = 'http://127.0.0.1:43117/v1';

// The tutorial of a tool of the core's catalogue, as the page shows it for this relay.
const shown = (id: string, relayBaseUrl = relay) => {
  const tutorial = definitionOf(id).tutorial;
  return tutorial && fillTutorial(tutorial, relayBaseUrl);
};

// The Continue configuration that the editor tutorials paste into config.yaml.
const continueBlock = (relayBaseUrl: string) =>
  [
    'name: 澄岚中转',
    'version: 0.0.1',
    'schema: v1',
    'models:',
    '  - name: 澄岚中转',
    '    provider: openai',
    '    model: claude-sonnet-4-6',
    `    apiBase: ${relayBaseUrl}`,
    '    apiKey: 你的密钥',
    '    roles:',
    '      - chat',
    '      - edit',
    '      - apply',
  ].join('\n');

describe("the core's tool catalogue", () => {
  test('every listed tool in the interface order', () => {
    expect(toolCatalogue.map((d) => d.id)).toEqual([
      'claude', 'codex', 'gemini', 'opencode', 'qwencode', 'codebuddy', 'kimicode', 'copilot', 'kilo', 'piagent',
      'cline', 'continuecli', 'droid', 'qodercli', 'crush', 'cursorcli', 'openclaw', 'zeroclaw', 'picoclaw',
      'nanobot', 'hermes', 'claudedesktop', 'codexdesktop', 'workbuddy', 'clawx', 'qoder', 'cursor', 'vscode',
      'windsurf', 'trae', 'traecn',
    ]);
  });

  // Tools that cannot use the relay, or need their vendor's sign-in besides, say so in their panel.
  test.each([
    ['cursorcli', true, '无法接入澄岚中转'],
    ['qodercli', false, '登录 Qoder 账号'],
  ])('%s carries a notice (no configuration: %s)', (id, noConfig, words) => {
    const d = findDefinition(toolCatalogue, id);
    expect(d?.notice).toContain(words);
    expect(d?.noModelConfig === true).toBe(noConfig);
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
    const d = findDefinition(toolCatalogue, id);
    expect(d?.noModelConfig).toBe(true);
    expect(d?.website).toMatch(/^https:\/\//);
    expect(shown(id)?.steps).toHaveLength(steps);
    expect([d?.defaultModel, d?.modelChoices]).toEqual(['', []]);
  });

  test('only those seven have a tutorial', () => {
    expect(tutorialDefinitions(toolCatalogue).map((d) => d.id)).toEqual([
      'clawx', 'qoder', 'cursor', 'vscode', 'windsurf', 'trae', 'traecn',
    ]);
  });

  test('lookups are exact', () => {
    expect(findDefinition(toolCatalogue, 'aider')).toBeUndefined();
    expect(findDefinition(toolCatalogue, 'Codex')).toBeUndefined();
    expect(findDefinition(toolCatalogue, null)).toBeUndefined();
    expect(findDefinition([], 'codex')).toBeUndefined();
    expect(findDefinition(toolCatalogue, 'claudedesktop')?.official).toBeUndefined();
    expect(findDefinition(toolCatalogue, 'codexdesktop')?.official?.models).toContain('gpt-5.3-codex');
  });

  test('the Continue block is a step of its own lines after the first line', () => {
    const step = shown('vscode')?.steps[4] ?? '';
    const lines = step.split('\n');
    expect(lines).toHaveLength(14);
    expect(lines.slice(1).join('\n')).toBe(continueBlock(relay));
    expect(lines[8]).toBe(`    apiBase: ${relay}`);
    expect(shown('trae')?.steps[4]).toBe(shown('windsurf')?.steps[4]);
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
    const tutorial = shown(id, 'https://other-relay.test/v1');
    const text = [...(tutorial?.steps ?? []), tutorial?.note].join('\n');
    const addresses = text.match(/https?:\/\/[^\s（）]+/g) ?? [];
    expect(addresses.filter((a) => a === 'https://other-relay.test/v1')).toHaveLength(times);
    expect(addresses.filter((a) => a !== 'https://other-relay.test/v1' && !a.startsWith('https://open-vsx.org/'))).toEqual([]);
    expect(tutorialQuotesRelay(definitionOf(id).tutorial!)).toBe(times > 0);
  });

  // The record names the logo the page asks first, so no logo is asked that does not exist.
  test.each(toolCatalogue.map((d) => d.id))('%s has the logo file its record names', (id) => {
    const png = definitionOf(id).logo === 'png';
    expect(existsSync(join(logoDir, `${id}.${png ? 'png' : 'svg'}`))).toBe(true);
    expect(existsSync(join(logoDir, `${id}.${png ? 'svg' : 'png'}`))).toBe(false);
  });

  test('every logo file names a tool of the catalogue', () => {
    const ids = new Set(toolCatalogue.map((d) => d.id));
    expect(readdirSync(logoDir).filter((file) => !ids.has(file.replace(/\.(svg|png)$/, '')))).toEqual([]);
  });
});

describe('the relay address in a tutorial', () => {
  const tutorial = {
    steps: ['填入：{relayBaseUrl}', '两处：{relayBaseUrl} 和 {relayBaseUrl}/models', '没有地址'],
    note: '{relayBaseUrl}',
  };

  test.each([
    ['an ordinary address', 'https://relay.example/v1'],
    ['an address holding the placeholder itself', 'https://r.example/{relayBaseUrl}/v1'],
    ['an address holding replacement patterns', "https://r.example/$&$1$$$'/v1"],
    ['no address', ''],
  ])('%s goes in as it is, at every placeholder', (_, address) => {
    expect(fillTutorial(tutorial, address)).toEqual({
      steps: [`填入：${address}`, `两处：${address} 和 ${address}/models`, '没有地址'],
      note: address,
    });
  });

  test('the record is left as it was', () => {
    const before = structuredClone(tutorial);
    fillTutorial(tutorial, relay);
    expect(tutorial).toEqual(before);
  });
});
