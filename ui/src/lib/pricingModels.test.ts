import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  groupPricingModels,
  loadPricingModels,
  MODEL_CACHE_KEY,
  pricingGroupOf,
  type PricingModelGroups,
} from './pricingModels';
import shared from '../test/pricingGroups.json';

const pricing = (special: Record<string, unknown>) => ({ data: { group_special: special } });
const empty: PricingModelGroups = { claude: [], gpt: [], gemini: [], qwen: [], mix: [] };

describe('grouping', () => {
  // The core sorts the relay's list for orvane-cli the same way (src/catalogue/relay_models.cpp).
  test('gives the groups kept in pricingGroups.json, as the core does', () => {
    expect(groupPricingModels(shared.body)).toEqual(shared.groups);
  });

  test('groups, orders descending and builds the mixed list', () => {
    const body = pricing({
      'claude-sonnet-4-6': ['default'],
      'claude-opus-4-8': ['default', 'vip'],
      'gpt-5.5': ['default'],
      'glm-5': ['default'],
    });
    expect(groupPricingModels(body)).toEqual({
      claude: ['claude-sonnet-4-6', 'claude-opus-4-8'],
      gpt: ['gpt-5.5'],
      gemini: [],
      qwen: [],
      mix: ['claude-sonnet-4-6', 'claude-opus-4-8', 'gpt-5.5', 'glm-5'],
    });
  });

  test('mix takes two claude, two gpt, one gemini, then its own, without repeats', () => {
    const names = ['claude-a', 'claude-b', 'claude-c', 'gpt-a', 'gpt-b', 'gpt-c', 'gemini-a', 'gemini-b', 'glm-5', 'deepseek-v4-pro', 'qwen3-max'];
    const groups = groupPricingModels(pricing(Object.fromEntries(names.map((n) => [n, ['default']]))));
    expect(groups?.mix).toEqual(['claude-c', 'claude-b', 'gpt-c', 'gpt-b', 'gemini-b', 'glm-5', 'deepseek-v4-pro']);
    expect(groups?.qwen).toEqual(['qwen3-max']);
  });

  test('orders by character codes, not by locale or number', () => {
    const groups = groupPricingModels(pricing({ 'gpt-5.10': ['default'], 'gpt-5.9': ['default'], 'gpt-5.9-mini': ['default'], 'GPT-6': ['default'] }));
    expect(groups?.gpt).toEqual(['gpt-5.9-mini', 'gpt-5.9', 'gpt-5.10', 'GPT-6']);
  });

  test.each([
    'gpt-image-1-image',
    'gemini-2.5-flash-image',
    'claude-video-x',
    'gpt-sora-2',
    'gemini-veo_3',
    'gpt-kling-2',
    'gpt-mimo-1',
    'gpt-grok-imagine',
    'qwen3-omniflash',
    'qwen3-Omni_Flash',
  ])('drops the media model %s', (name) => {
    expect(groupPricingModels(pricing({ [name]: ['default'] }))).toEqual(empty);
  });

  test.each([
    [['vip'], 'no default group'],
    ['default', 'groups not a list'],
    [null, 'no groups'],
  ] as [unknown, string][])('drops a model whose groups are %j (%s)', (tags) => {
    expect(groupPricingModels(pricing({ 'gpt-5.5': tags }))).toEqual(empty);
  });

  test.each([
    ['Claude-Sonnet-5', 'claude'],
    ['GPT-5.5', 'gpt'],
    ['gemini-3.5-flash', 'gemini'],
    ['Qwen3.5-plus', 'qwen'],
    ['qwen-plus', 'qwen'],
    ['GLM-5', 'mix'],
    ['deepseek-v4-flash', 'mix'],
    ['kimi-k2', null],
    ['o3-mini', null],
  ])('pricingGroupOf(%s) = %s', (name, group) => {
    expect(pricingGroupOf(name)).toBe(group);
  });

  test.each([{}, { data: {} }, { data: { group_special: ['gpt-5.5'] } }, null, []])(
    'a body without data.group_special (%j) gives null',
    (body) => {
      expect(groupPricingModels(body)).toBeNull();
    },
  );
});

describe('loadPricingModels', () => {
  const pricingUrl = 'https://relay.test/api/pricing';
  const NOW = Date.UTC(2026, 0, 1, 12, 0, 0);
  const cached: PricingModelGroups = { ...empty, gpt: ['gpt-cached'] };

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(NOW);
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const answer = (body: unknown, status = 200) =>
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(JSON.stringify(body), { status }));

  test('fetches the pricing list with a plain GET and caches the groups with the time', async () => {
    const spy = answer(pricing({ 'gpt-5.5': ['default'] }));
    const groups = await loadPricingModels(pricingUrl);
    expect(groups?.gpt).toEqual(['gpt-5.5']);
    expect(spy).toHaveBeenCalledWith(pricingUrl);
    const entry: unknown = JSON.parse(localStorage.getItem(MODEL_CACHE_KEY) ?? '');
    expect(entry).toEqual({ timestamp: NOW, url: pricingUrl, models: groups });
  });

  test.each([
    [14 * 60_000, false],
    [15 * 60_000 - 1, false],
    [15 * 60_000, true],
    [-1, false],
  ])('a cache %d ms old: fetched again = %s', async (age, fetched) => {
    localStorage.setItem(MODEL_CACHE_KEY, JSON.stringify({ timestamp: NOW - age, url: pricingUrl, models: cached }));
    const spy = answer(pricing({ 'gpt-fresh': ['default'] }));
    const groups = await loadPricingModels(pricingUrl);
    expect(spy).toHaveBeenCalledTimes(fetched ? 1 : 0);
    expect(groups?.gpt).toEqual(fetched ? ['gpt-fresh'] : ['gpt-cached']);
  });

  test.each([
    'not json',
    '{"timestamp":"x","models":{}}',
    `{"timestamp":${NOW},"url":"${pricingUrl}","models":{"gpt":[]}}`,
    // a fresh list of another relay's pricing URL, or from before the cache named its URL
    JSON.stringify({ timestamp: NOW, url: 'https://other-relay.test/api/pricing', models: cached }),
    JSON.stringify({ timestamp: NOW, models: cached }),
  ])(
    'an unusable cache entry %s is fetched again',
    async (entry) => {
      localStorage.setItem(MODEL_CACHE_KEY, entry);
      const spy = answer(pricing({ 'gpt-5.5': ['default'] }));
      await expect(loadPricingModels(pricingUrl)).resolves.toMatchObject({ gpt: ['gpt-5.5'] });
      expect(spy).toHaveBeenCalledTimes(1);
    },
  );

  test.each([
    ['a failure status', () => answer({ data: { group_special: { 'gpt-5.5': ['default'] } } }, 500)],
    ['a body without group_special', () => answer({ data: {} })],
    ['a body that is not JSON', () => vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('<html>'))],
    ['a network failure', () => vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('Failed to fetch'))],
  ])('%s gives null and writes no cache', async (_, arrange) => {
    arrange();
    await expect(loadPricingModels(pricingUrl)).resolves.toBeNull();
    expect(localStorage.getItem(MODEL_CACHE_KEY)).toBeNull();
  });

  test('a failing cache write still returns the lists', async () => {
    answer(pricing({ 'gpt-5.5': ['default'] }));
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    await expect(loadPricingModels(pricingUrl)).resolves.toMatchObject({ gpt: ['gpt-5.5'] });
  });
});
