// What a new user must be able to read and reach, at the window's opening size and at its minimum,
// in both themes: the panel's fields and buttons, the feedback toasts, the chosen route, warnings
// and hints; the route a panel opens on; versions and logos. Colours are the computed ones.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { card, chooseTheme, coreCatalogue, goTo, useRunningApp } from './support/app';
import { buildSettings } from './support/buildSettings';
import { contrast, paintedColours, textContrast } from './support/colours';
import { boxOf, inside, intersection, overlaps, viewportBox } from './support/geometry';
import { distDir, repoRoot, screenshot } from './support/harness';
import { LONG_ERROR_KEY, LONG_ERROR_MESSAGE, REJECTED_MESSAGE, useRelayStub } from './support/relayStub';

type Theme = 'light' | 'dark';
const themeLabel = { light: '浅色', dark: '深色' } as const;

/** The background contrast of the chosen segment against the other one. */
async function segmentContrast(chosen: Locator, other: Locator): Promise<number> {
  // Colour transitions of a segment just chosen run to their end first.
  for (const segment of [chosen, other]) {
    await segment.evaluate((el) => Promise.all(el.getAnimations().map((animation) => animation.finished)));
  }
  const [a, b] = [await paintedColours(chosen), await paintedColours(other)];
  return contrast(a.background, b.background);
}

const panelOf = (page: Page) => page.getByTestId('tool-detail-panel');

/** Closes the tool panel and the settings dialog where a failed step left them open. */
async function closePanel(page: Page): Promise<void> {
  for (const dialog of [page.getByRole('dialog', { name: '设置' }), panelOf(page)]) {
    if ((await dialog.count()) > 0) await dialog.getByRole('button', { name: '关闭' }).click();
  }
}

async function openPanel(page: Page, id: string): Promise<Locator> {
  await closePanel(page);
  await goTo(page, '工具管理');
  await card(page, id).click();
  const panel = panelOf(page);
  await panel.waitFor();
  // Let the opening motion settle before measuring.
  await page.waitForTimeout(400);
  return panel;
}

describe('readable feedback and the panel at the window size', () => {
  const app = useRunningApp();
  const relay = useRelayStub();

  it('a tool whose file is on the official route opens on "官方接口" with the model the file names', async () => {
    const { page, machine } = app();
    const { anthropicBaseUrl } = buildSettings();
    mkdirSync(join(machine.home, '.claude'), { recursive: true });
    writeFileSync(
      join(machine.home, '.claude', 'settings.json'),
      JSON.stringify({ env: { ANTHROPIC_BASE_URL: anthropicBaseUrl, ANTHROPIC_MODEL: 'claude-opus-4-8' } }),
    );
    await page.getByRole('button', { name: '刷新' }).click();
    await expect.poll(() => card(page, 'claude').getByTestId('card-status').textContent()).toBe('已接入官方');

    const panel = await openPanel(page, 'claude');
    expect(await panel.getByRole('radio', { name: '官方接口' }).getAttribute('aria-checked')).toBe('true');
    expect(await panel.getByText('官方密钥', { exact: true }).count()).toBe(1);
    expect(await panel.getByTestId('official-base-url').textContent()).toBe(anthropicBaseUrl);
    expect(await panel.getByRole('radiogroup', { name: '选择模型' }).getByRole('radio', { checked: true }).textContent()).toBe(
      'claude-opus-4-8',
    );
    await panel.getByRole('button', { name: '关闭' }).click();

    // A tool without a scan result on the official route still opens on the relay.
    const codex = await openPanel(page, 'codex');
    expect(await codex.getByRole('radio', { name: '澄岚中转' }).getAttribute('aria-checked')).toBe('true');
    await codex.getByRole('button', { name: '关闭' }).click();
  });

  it.each([
    [1160, 680, 'light'],
    [1160, 680, 'dark'],
    [900, 560, 'light'],
    [900, 560, 'dark'],
  ] as const)('at %d×%d in the %s theme the panel fits and its feedback is readable', async (width, height, theme) => {
    const { page } = app();
    await closePanel(page);
    await page.setViewportSize({ width, height });
    await chooseTheme(page, themeLabel[theme], async (dialog) => {
      const chosen = dialog.getByRole('radio', { name: themeLabel[theme] });
      const other = dialog.getByRole('radio', { name: themeLabel[theme === 'dark' ? 'light' : 'dark'] });
      expect(await segmentContrast(chosen, other)).toBeGreaterThanOrEqual(3);
    });
    const panel = await openPanel(page, 'codex');
    const viewport = viewportBox(page);
    const panelBox = await boxOf(panel);
    const body = await boxOf(panel.getByTestId('panel-body'));

    // The key, the model field and "测试" show without scrolling; nothing leaves the panel.
    for (const element of [panel.locator('#tool-api-key'), panel.locator('#tool-model'), panel.getByRole('button', { name: '测试' })]) {
      const box = await boxOf(element);
      expect(inside(box, body), `${element} inside the panel's visible body`).toBe(true);
      expect(inside(box, viewport)).toBe(true);
    }
    expect(inside(panelBox, viewport)).toBe(true);
    const footerButtons = await panel.getByTestId('panel-footer').getByRole('button').all();
    expect(footerButtons.length).toBeGreaterThanOrEqual(3);
    for (const button of footerButtons) {
      expect(inside(await boxOf(button), panelBox), `${await button.textContent()} inside the panel`).toBe(true);
      expect(await button.evaluate((b) => b.scrollWidth <= b.clientWidth)).toBe(true);
    }
    // Content that still overflows shows its scrollbar.
    const scroll = await panel.getByTestId('panel-body').evaluate((b) => ({
      overflows: b.scrollHeight > b.clientHeight,
      colour: getComputedStyle(b).scrollbarColor,
    }));
    if (scroll.overflows) expect(scroll.colour).not.toMatch(/^(auto|transparent transparent)$/);

    // The chosen route stands out; hints and muted labels read at 4.5:1.
    expect(
      await segmentContrast(panel.getByRole('radio', { name: '澄岚中转' }), panel.getByRole('radio', { name: '官方接口' })),
    ).toBeGreaterThanOrEqual(3);
    expect(await textContrast(panel.getByText('可填中转支持的任意模型名', { exact: false }))).toBeGreaterThanOrEqual(4.5);

    // A long error toast: wrapped beside the buttons, never over them, readable, and there 6 s.
    await panel.locator('#tool-api-key').fill(LONG_ERROR_KEY);
    await page.mouse.move(1, 1);
    await panel.getByRole('button', { name: '测试' }).click();
    const toast = page.locator('[data-toast]');
    await toast.waitFor();
    await toast.hover(); // it stays while the pointer is over it, however long the measuring takes
    expect(await toast.getAttribute('data-kind')).toBe('err');
    const text = toast.getByTestId('toast-text');
    expect(await text.getAttribute('title')).toBe(`测试失败：${LONG_ERROR_MESSAGE}`);
    expect(await textContrast(text)).toBeGreaterThanOrEqual(4.5);
    await expect.poll(async () => (await boxOf(panel)).height).toBeLessThan(panelBox.height + 1);
    await page.waitForTimeout(300); // the panel settles above the toast
    const toastBox = await boxOf(toast);
    expect(inside(toastBox, viewport)).toBe(true);
    // Every button the user can see: the body's ones as far as they show in its scrolling area.
    const bodyNow = await boxOf(panel.getByTestId('panel-body'));
    expect(bodyNow.height, 'the panel body beside a two-line toast').toBeGreaterThanOrEqual(300);
    for (const button of await panel.getByRole('button').all()) {
      const box = await button.boundingBox();
      const inBody = await button.evaluate((b) => b.closest('[data-testid="panel-body"]') !== null);
      const shown = box && (inBody ? intersection(box, bodyNow) : box);
      if (shown) expect(overlaps(shown, toastBox), `the toast covers ${await button.textContent()}`).toBe(false);
    }
    await screenshot(page, `panel-toast-${width}x${height}-${theme}`);
    // The whole text is one click away.
    await toast.getByRole('button', { name: '展开' }).click();
    expect(await text.evaluate((t) => t.scrollHeight <= t.clientHeight + 1)).toBe(true);
    // A fresh error toast, left alone, stays at least 6 s: the page's clock is stopped while it shows, then
    // moved on by hand.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1_000);
    await panel.locator('#tool-api-key').fill('sk-e2e-wrong');
    await panel.getByRole('button', { name: '测试' }).click();
    await page.mouse.move(1, 1);
    await expect.poll(() => text.textContent()).toBe(`测试失败：${REJECTED_MESSAGE}`);
    await page.clock.runFor(5_999);
    expect(await text.textContent()).toBe(`测试失败：${REJECTED_MESSAGE}`);
    await page.clock.runFor(60_000);
    await expect.poll(() => toast.count()).toBe(0);
    await page.clock.resume();

    await panel.getByRole('button', { name: '关闭' }).click();
  });

  it('warnings and muted texts read at 4.5:1 and the outdated Node warning fits, in both themes', async () => {
    const { page } = app();
    await closePanel(page);
    await page.setViewportSize({ width: 1160, height: 680 });
    for (const theme of ['light', 'dark'] as const) {
      await chooseTheme(page, themeLabel[theme]);
      await goTo(page, '工具管理');
      const advanced = card(page, 'zeroclaw').getByText('进阶', { exact: true });
      expect(await textContrast(advanced), `进阶 in ${theme}`).toBeGreaterThanOrEqual(4.5);
      expect(await textContrast(page.getByTestId('catalogue-counter')), `counter in ${theme}`).toBeGreaterThanOrEqual(4.5);

      await goTo(page, '本机环境');
      expect(await textContrast(page.locator('.page-kicker')), `kicker in ${theme}`).toBeGreaterThanOrEqual(4.5);
      await page.getByRole('button', { name: /检测/ }).click();
      const node = page.getByTestId('env-card-node');
      await node.waitFor({ timeout: 15_000 });
      const detail = node.getByTestId('env-detail');
      expect(await detail.textContent()).toBe('v20.1.0（过旧，需升级到 24.16+）');
      expect(await detail.evaluate((d) => d.scrollWidth <= d.clientWidth && d.scrollHeight <= d.clientHeight + 1)).toBe(true);
      expect(inside(await boxOf(detail), await boxOf(node))).toBe(true);
      expect(await textContrast(detail), `outdated warning in ${theme}`).toBeGreaterThanOrEqual(4.5);
    }
  });

  it('shows versions as the tools print them and every logo on every page, in both themes', async () => {
    const { page } = app();
    await closePanel(page);
    const loadedLogos = (scope: Locator) =>
      scope.locator('.icon-tile').evaluateAll((tiles) =>
        tiles.map((tile) => {
          const img = tile.querySelector('img');
          return img !== null && img.complete && img.naturalWidth > 0;
        }),
      );
    const allShown = async (scope: Locator, count: number) => {
      await expect.poll(() => loadedLogos(scope)).toEqual(Array(count).fill(true));
    };
    const listed = (await coreCatalogue(page)).length;
    for (const theme of ['light', 'dark'] as const) {
      await chooseTheme(page, themeLabel[theme]);
      await goTo(page, '工具管理');
      expect(await card(page, 'codex').getByTestId('card-version').evaluate((v) => (v as HTMLElement).innerText)).toBe(
        ' · v0.98.0',
      );
      await allShown(page.locator('main'), listed);
      const panel = await openPanel(page, 'claude');
      await allShown(panel, 1);
      await panel.getByRole('button', { name: '关闭' }).click();
      await goTo(page, '状态总览');
      await allShown(page.locator('main'), listed);
      await goTo(page, '新手说明');
      await allShown(page.locator('main'), 7);
    }
  });
});

// The interface takes every endpoint from the core: the built files name none of the defaults of
// cmake/settings.cmake, nor the relay this build was configured with.
describe('the built interface', () => {
  it('holds no copy of a relay or vendor address', () => {
    const defaults = readFileSync(join(repoRoot, 'cmake', 'settings.cmake'), 'utf8');
    const hosts = [
      ...['RELAY_BASE_URL', 'RELAY_WEBSITE', 'RELAY_PRICING_URL', 'ANTHROPIC_BASE_URL', 'OPENAI_BASE_URL', 'GEMINI_BASE_URL', 'DASHSCOPE_BASE_URL'].map(
        (name) => new URL(defaults.match(new RegExp(`set\\(ORVANE_${name} "([^"]+)"`))![1]!).host,
      ),
      new URL(buildSettings().relayBaseUrl).host,
    ];
    const files = readdirSync(distDir, { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile() && /\.(html|js|css|json)$/.test(entry.name))
      .map((entry) => join(entry.parentPath, entry.name));
    expect(files.some((file) => file.endsWith('.js'))).toBe(true);
    for (const file of files) {
      const text = readFileSync(file, 'utf8');
      for (const host of hosts) expect(text.includes(host), `${host} in ${file}`).toBe(false);
    }
  });
});
