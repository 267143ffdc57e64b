// The endpoints the core under test was built with: endpoints.json, which the build writes beside the
// dev harness from the same settings it compiles into the core (cmake/settings.cmake).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir } from './harness';

export interface BuildSettings {
  relayBaseUrl: string;
  relayWebsite: string;
  pricingUrl: string;
  anthropicBaseUrl: string;
}

export function buildSettings(): BuildSettings {
  return JSON.parse(readFileSync(join(buildDir, 'endpoints.json'), 'utf8')) as BuildSettings;
}
