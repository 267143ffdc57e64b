// One running app per test file: fake machine, dev harness and a browser page on it.
import { afterAll, beforeAll, expect } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { makeFakeMachine, type FakeMachine } from './machine';
import { openPage, startHarness, type Browser, type Harness } from './harness';

export interface RunningApp {
  machine: FakeMachine;
  harness: Harness;
  browser: Browser;
  page: Page;
}

/** Starts the app before the file's tests and tears it down after them. */
export function useRunningApp(): () => RunningApp {
  let app: RunningApp | undefined;
  beforeAll(async () => {
    const machine = makeFakeMachine();
    const harness = await startHarness(machine);
    const browser = await openPage(harness.url, machine);
    app = { machine, harness, browser, page: browser.page };
  }, 60_000);
  afterAll(async () => {
    await app?.browser.close();
    await app?.harness.stop();
    app?.machine.remove();
  });
  return () => {
    if (!app) throw new Error('the app did not start');
    return app;
  };
}

/** The catalogue's card of a tool. */
export const card = (page: Page, id: string) => page.getByTestId(`tool-card-${id}`);

export async function goTo(
  page: Page,
  label: '状态总览' | '工具管理' | 'MCP 服务' | '本机环境' | '新手说明',
): Promise<void> {
  await page.getByTestId('title-bar').getByRole('button', { name: label, exact: true }).click();
}

/** Waits until the toast line shows this kind and message. */
export async function expectToast(page: Page, kind: 'ok' | 'err', msg: string): Promise<void> {
  const toast = page.locator('[data-toast]');
  await expect
    .poll(async () =>
      // The message itself, without the labels of the toast's own buttons ("展开").
      (await toast.count()) ? `${await toast.getAttribute('data-kind')}: ${await toast.getByTestId('toast-text').textContent()}` : '',
    )
    .toBe(`${kind}: ${msg}`);
}

/** Picks a theme in the settings dialog and closes it; answers the dialog's switch while open. */
export async function chooseTheme(page: Page, label: '深色' | '浅色', whileOpen?: (dialog: Locator) => Promise<void>) {
  await page.getByRole('button', { name: '设置', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: '设置' });
  await dialog.getByRole('radio', { name: label }).click();
  await whileOpen?.(dialog);
  await dialog.getByRole('button', { name: '关闭' }).click();
}

interface Envelope {
  ok: boolean;
  value?: unknown;
  error?: string;
}

// The core's answer to get_tool_catalogue, asked through the page's bridge as the interface asks it.
export const coreCatalogue = (page: Page) =>
  page.evaluate(async () => {
    const bridge = (
      window as unknown as {
        webkit: { messageHandlers: { orvane: { postMessage(m: unknown): Promise<Envelope> } } };
      }
    ).webkit.messageHandlers.orvane;
    const reply = await bridge.postMessage({ cmd: 'get_tool_catalogue', args: {} });
    if (!reply.ok) throw new Error(reply.error);
    return reply.value as { id: string; desc: string }[];
  });
