// Starts the dev harness (the real core behind the page's bridge) on a fake machine, inside a
// private D-Bus session with an unlocked keyring so the remembered keys use a real key store,
// and opens the page in Debian's Chromium through playwright-core.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { buildSettings } from './buildSettings';
import type { FakeMachine } from './machine';

export const repoRoot = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..', '..');
// The build whose core the tests run: a folder with the dev harness and its endpoints.json; ORVANE_E2E_BUILD
// names another one, relative to the repository (build/other-relay: the harness built for another relay).
export const buildDir = resolve(repoRoot, process.env.ORVANE_E2E_BUILD ?? 'build');
export const harnessPath = join(buildDir, 'orvane-dev-harness');
export const distDir = join(repoRoot, 'ui', 'dist');
export const artifactsDir = join(repoRoot, 'test-artifacts');
const chromiumPath = '/usr/bin/chromium';

function checkPrerequisites(): void {
  for (const [path, what] of [
    [harnessPath, 'the dev harness (make build)'],
    [join(distDir, 'index.html'), 'the built interface (npm run build)'],
    [chromiumPath, "Debian's chromium (scripts/setup)"],
  ] as const) {
    if (!existsSync(path)) throw new Error(`${path} is missing: ${what}`);
  }
}

export interface Harness {
  url: string;
  stop(): Promise<void>;
}

const inSession = [
  'printf "\\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null',
  'gdbus wait --session --timeout 5 org.freedesktop.secrets',
  'exec "$0" --port 0 --dist "$1"',
].join(' && ');

export function startHarness(machine: FakeMachine): Promise<Harness> {
  checkPrerequisites();
  const env = { ...machine.env, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' };
  const child: ChildProcess = spawn('dbus-run-session', ['--', 'sh', '-c', inSession, harnessPath, distDir], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  let stderr = '';
  child.stderr?.on('data', (chunk) => (stderr += chunk));
  // The harness runs in its own process group; end it with the test run, even an interrupted one.
  const killGroup = () => {
    if (child.exitCode === null && child.pid !== undefined) {
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        // already gone
      }
    }
  };
  process.once('exit', killGroup);
  const stop = async () => {
    process.off('exit', killGroup);
    if (child.exitCode !== null || child.pid === undefined) return;
    const ended = new Promise((done) => child.once('exit', done));
    killGroup();
    await ended;
  };
  return new Promise((resolvePromise, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const timer = setTimeout(() => {
      void stop();
      reject(new Error(`the dev harness printed no address within 20 s: ${stderr}`));
    }, 20_000);
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolvePromise({ url: line.trim(), stop });
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the dev harness ended with ${code}: ${stderr}`));
    });
  });
}

export interface Browser {
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

export async function openPage(url: string, machine: FakeMachine): Promise<Browser> {
  const userDataDir = mkdtempSync(join(machine.root, 'chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
    viewport: { width: 1160, height: 680 },
    locale: 'zh-CN',
  });
  // The relay's pricing list is not reachable here; the static model lists apply.
  await context.route(buildSettings().pricingUrl, (route) => route.abort());
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(url);
  return { context, page, close: () => context.close() };
}

export async function screenshot(page: Page, name: string): Promise<void> {
  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: join(artifactsDir, `${name}.png`) });
}
