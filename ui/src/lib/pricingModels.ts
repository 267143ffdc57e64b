// The relay's live model lists, read from its pricing endpoint and cached in
// page storage for 15 minutes. Any failure gives null and the static lists
// stay in use.
import type { ModelGroup } from './types';

// The lists are kept by the model group a tool's record names.
export type PricingGroup = ModelGroup;
export type PricingModelGroups = Record<PricingGroup, string[]>;

export const MODEL_CACHE_KEY = 'orvane.modelCache';
export const MODEL_CACHE_LIFETIME_MS = 900_000;

const EXCLUDED = /-video|-image|sora-|veo_|kling-|mimo-|grok-imagine|omni_?flash/i;

const GROUP_PREFIXES: [RegExp, PricingGroup][] = [
  [/^claude-/i, 'claude'],
  [/^gpt-/i, 'gpt'],
  [/^gemini-/i, 'gemini'],
  [/^qwen/i, 'qwen'],
  [/^(glm-|deepseek-)/i, 'mix'],
];

export function pricingGroupOf(model: string): PricingGroup | null {
  for (const [prefix, group] of GROUP_PREFIXES) if (prefix.test(model)) return group;
  return null;
}

const isStringList = (v: unknown): v is string[] =>
  Array.isArray(v) && v.every((x) => typeof x === 'string');

function isGroups(v: unknown): v is PricingModelGroups {
  if (typeof v !== 'object' || v === null) return false;
  const o = v as Record<string, unknown>;
  return (['claude', 'gpt', 'gemini', 'qwen', 'mix'] as const).every((k) => isStringList(o[k]));
}

// The groups built from the pricing list's `data.group_special` member
// (model name → list of group names), or null when it is missing.
export function groupPricingModels(body: unknown): PricingModelGroups | null {
  const data = (body as { data?: unknown } | null)?.data;
  const special = (data as { group_special?: unknown } | null | undefined)?.group_special;
  if (typeof special !== 'object' || special === null || Array.isArray(special)) return null;

  const groups: PricingModelGroups = { claude: [], gpt: [], gemini: [], qwen: [], mix: [] };
  for (const [name, tags] of Object.entries(special as Record<string, unknown>)) {
    if (!Array.isArray(tags) || !tags.includes('default') || EXCLUDED.test(name)) continue;
    const group = pricingGroupOf(name);
    if (group) groups[group].push(name);
  }
  for (const list of Object.values(groups)) list.sort(byCodeUnitsDescending);

  const mix = [...groups.claude.slice(0, 2), ...groups.gpt.slice(0, 2), ...groups.gemini.slice(0, 1), ...groups.mix];
  groups.mix = [...new Set(mix)];
  return groups;
}

function byCodeUnitsDescending(a: string, b: string): number {
  return a < b ? 1 : a > b ? -1 : 0;
}

// The cache holds the list of one pricing URL: a build for another relay does not show this one's models.
function readCache(now: number, url: string): PricingModelGroups | null {
  try {
    const raw = localStorage.getItem(MODEL_CACHE_KEY);
    if (raw === null) return null;
    const entry = JSON.parse(raw) as { timestamp?: unknown; url?: unknown; models?: unknown };
    if (entry.url !== url) return null;
    if (typeof entry.timestamp !== 'number' || now - entry.timestamp >= MODEL_CACHE_LIFETIME_MS) return null;
    return isGroups(entry.models) ? entry.models : null;
  } catch {
    return null;
  }
}

function writeCache(models: PricingModelGroups, now: number, url: string): void {
  try {
    localStorage.setItem(MODEL_CACHE_KEY, JSON.stringify({ timestamp: now, url, models }));
  } catch {
    // A full or blocked storage only costs the next start a request.
  }
}

// `pricingUrl` is the relay's pricing endpoint, a build setting of the core (get_app_settings).
export async function loadPricingModels(pricingUrl: string): Promise<PricingModelGroups | null> {
  const cached = readCache(Date.now(), pricingUrl);
  if (cached) return cached;
  try {
    const response = await fetch(pricingUrl);
    if (!response.ok) return null;
    const groups = groupPricingModels(await response.json());
    if (groups) writeCache(groups, Date.now(), pricingUrl);
    return groups;
  } catch {
    return null;
  }
}
