// The endpoints the core under test was configured with: its build's CMake cache
// (cmake/settings.cmake and the -D options of the configure step), as the core itself sees them.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir } from './harness';

export interface BuildSettings {
  relayBaseUrl: string;
  relayWebsite: string;
  pricingUrl: string;
  anthropicBaseUrl: string;
}

function cacheValue(cache: string, name: string): string {
  const line = cache.split('\n').find((l) => l.startsWith(`${name}:`));
  if (!line) throw new Error(`${name} is not in ${buildDir}/CMakeCache.txt`);
  return line.slice(line.indexOf('=') + 1);
}

export function buildSettings(): BuildSettings {
  const cache = readFileSync(join(buildDir, 'CMakeCache.txt'), 'utf8');
  return {
    relayBaseUrl: cacheValue(cache, 'ORVANE_RELAY_BASE_URL'),
    relayWebsite: cacheValue(cache, 'ORVANE_RELAY_WEBSITE'),
    pricingUrl: cacheValue(cache, 'ORVANE_RELAY_PRICING_URL'),
    anthropicBaseUrl: cacheValue(cache, 'ORVANE_ANTHROPIC_BASE_URL'),
  };
}
