import { describe, expect, test } from 'vitest';
import { findDefinition } from '../data/tools';
import type { PricingModelGroups } from '../lib/pricingModels';
import type { ToolStatus } from '../lib/types';
import { definitionOf, toolCatalogue } from '../test/catalogue';
import { deriveSelection, modelGroupOf, type SelectionInputs } from './derive';

const status = (id: string, currentModel: string): ToolStatus => ({
  id,
  name: id,
  category: 'CLI Code',
  installed: true,
  installedPath: '/usr/bin/' + id,
  configPath: '',
  version: '1.0.0',
  currentModel,
  configured: false,
  noModelConfig: false,
  hasOfficial: false,
  statusText: '已安装，未启用',
  chosenPath: null,
  chosenPathMissing: false,
  configError: '',
});

const live: PricingModelGroups = {
  claude: ['claude-live'],
  gpt: ['gpt-live-1', 'gpt-live-2'],
  gemini: [],
  qwen: [],
  mix: ['mix-live'],
};

function inputs(toolId: string | null, over: Partial<SelectionInputs> = {}): SelectionInputs {
  return {
    selectedTool: toolId,
    definition: findDefinition(toolCatalogue, toolId) ?? null,
    status: toolId ? status(toolId, '') : null,
    routes: {},
    chosenModels: {},
    relayKeys: {},
    officialKeys: {},
    pricingModelGroups: null,
    ...over,
  };
}

describe('route and key', () => {
  test('nothing selected: relay, empty key, no choices, empty model', () => {
    expect(deriveSelection(inputs(null, { relayKeys: { codex: 'sk' } }))).toEqual({
      officialAvailable: false,
      unapplied: false,
      route: 'relay',
      apiKey: '',
      activeModelChoices: [],
      selectedModel: '',
    });
  });

  test.each([
    ['codex', 'official', 'official', 'sk-off'],
    ['codex', undefined, 'relay', 'sk-relay'],
    ['claudedesktop', 'official', 'relay', 'sk-relay'], // no official record: the stored route is ignored
    ['opencode', 'official', 'relay', 'sk-relay'],
  ] as const)('%s with stored route %s uses %s and its key', (id, stored, route, key) => {
    const s = deriveSelection(
      inputs(id, {
        routes: stored ? { [id]: stored } : {},
        relayKeys: { [id]: 'sk-relay' },
        officialKeys: { [id]: 'sk-off' },
      }),
    );
    expect([s.route, s.apiKey]).toEqual([route, key]);
  });

  // Until a route is picked, the panel opens on the route the scan found the tool's file on.
  test.each([
    ['codex', '已接入官方', undefined, 'official'],
    ['codex', '已接入官方', 'relay', 'relay'],
    ['codex', '已接入澄岚中转', undefined, 'relay'],
    ['codex', '已安装，未启用', undefined, 'relay'],
    ['claude', '已接入官方', undefined, 'official'],
    ['opencode', '已接入官方', undefined, 'relay'], // no official record
  ] as const)('%s scanned "%s", picked %s: opens on %s', (id, statusText, picked, route) => {
    const s = deriveSelection(
      inputs(id, { status: { ...status(id, ''), configured: true, statusText }, routes: picked ? { [id]: picked } : {} }),
    );
    expect(s.route).toBe(route);
  });

  test('keys are per tool', () => {
    expect(deriveSelection(inputs('gemini', { relayKeys: { codex: 'sk' } })).apiKey).toBe('');
  });
});

describe('model choices', () => {
  test.each([
    ['codex relay, no live lists', 'codex', 'relay', null, definitionOf('codex').modelChoices],
    ['codex relay, live gpt list', 'codex', 'relay', live, live.gpt],
    ['codex official ignores live lists', 'codex', 'official', live, definitionOf('codex').official?.models],
    ['gemini relay, live gemini list empty', 'gemini', 'relay', live, definitionOf('gemini').modelChoices],
    ['opencode uses the mixed live list', 'opencode', 'relay', live, live.mix],
    ['claudedesktop uses the claude live list', 'claudedesktop', 'relay', live, live.claude],
    ['vscode takes the mixed live list (the panel never shows it)', 'vscode', 'relay', live, live.mix],
  ] as const)('%s', (_, id, route, groups, expected) => {
    const s = deriveSelection(inputs(id, { routes: { [id]: route }, pricingModelGroups: groups }));
    expect(s.activeModelChoices).toEqual(expected);
  });

  test.each([
    ['claude', 'claude'],
    ['claudedesktop', 'claude'],
    ['codex', 'gpt'],
    ['codexdesktop', 'gpt'],
    ['gemini', 'gemini'],
    ['qwencode', 'qwen'],
    ['hermes', 'mix'],
    ['aider', 'mix'],
  ])('modelGroupOf(%s) = %s', (id, group) => {
    expect(modelGroupOf(findDefinition(toolCatalogue, id))).toBe(group);
  });
});

describe('selected model', () => {
  test.each([
    ['a chosen model wins', { chosenModels: { 'codex|relay': 'my-model' } }, 'relay', 'gpt-5.4', 'my-model'],
    ['an empty choice is a choice', { chosenModels: { 'codex|relay': '' } }, 'relay', 'gpt-5.4', ''],
    ['the current model when it is a static choice', {}, 'relay', 'gpt-5.4-mini', 'gpt-5.4-mini'],
    ['a current model outside the static choices gives the first active choice', {}, 'relay', 'o3', 'gpt-5.5'],
    ['the current model is not used on the official route', {}, 'official', 'gpt-5.4-mini', 'gpt-5.5'],
    ['a choice for the other route does not count', { chosenModels: { 'codex|relay': 'x' } }, 'official', '', 'gpt-5.5'],
    ['live lists give the first choice', { pricingModelGroups: live }, 'relay', 'o3', 'gpt-live-1'],
    ['the current model beats live lists when it is static', { pricingModelGroups: live }, 'relay', 'gpt-5.4', 'gpt-5.4'],
  ] as const)('%s', (_, over, route, current, expected) => {
    const s = deriveSelection(inputs('codex', { ...over, routes: { codex: route }, status: status('codex', current) }));
    expect(s.selectedModel).toBe(expected);
  });

  test.each([
    ['an official file names an official model', '已接入官方', 'gpt-5.3-codex', 'gpt-5.3-codex'],
    ['an official file naming another model', '已接入官方', 'o3', 'gpt-5.5'],
  ])('official route: %s', (_, statusText, current, expected) => {
    const s = deriveSelection(inputs('codex', { status: { ...status('codex', current), configured: true, statusText } }));
    expect([s.route, s.selectedModel]).toEqual(['official', expected]);
  });

  test.each([
    ['its own model, outside the static choices', 'o3', {}, 'o3', false],
    ['a model picked but not written is marked', 'o3', { chosenModels: { 'codex|relay': 'gpt-5.4' } }, 'gpt-5.4', true],
    ['a route picked but not written is marked', 'gpt-5.5', { routes: { codex: 'official' as const } }, 'gpt-5.5', true],
  ])('a file connected to the relay: %s', (_, current, over, model, unapplied) => {
    const s = deriveSelection(
      inputs('codex', { ...over, status: { ...status('codex', current), configured: true, statusText: '已接入澄岚中转' } }),
    );
    expect([s.selectedModel, s.unapplied]).toEqual([model, unapplied]);
  });

  test('a tool without choices falls back to its default model (empty for editors)', () => {
    expect(deriveSelection(inputs('vscode')).selectedModel).toBe('');
  });

  test('a tool without a definition has nothing to choose', () => {
    const s = deriveSelection(inputs('aider', { status: status('aider', 'gpt-5.5') }));
    expect([s.activeModelChoices, s.selectedModel]).toEqual([[], '']);
  });
});
