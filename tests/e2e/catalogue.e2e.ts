// The catalogue page against the real core: every tool's card with the status the scan reports,
// and the filter chips, the search box and the empty result; every tool of the core's catalogue
// shown with its record and logo, and no logo of a tool the core does not know.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { card, coreCatalogue, useRunningApp } from './support/app';
import { repoRoot } from './support/harness';

const logoDir = join(repoRoot, 'ui', 'public', 'icons', 'tools');

const ids = async (page: Page) =>
  page
    .locator('[data-testid^="tool-card-"]')
    .evaluateAll((cards) => cards.map((c) => c.getAttribute('data-testid')!.replace('tool-card-', '')));

describe('catalogue page', () => {
  const app = useRunningApp();

  it('shows every tool of the catalogue with the statuses of the fake machine, installed ones first', async () => {
    const { page } = app();
    const listed = (await coreCatalogue(page)).length;
    await expect.poll(async () => (await ids(page)).length, { timeout: 15_000 }).toBe(listed);
    expect((await ids(page)).slice(0, 3)).toEqual(['claude', 'codex', 'cursor']);
    await expect.poll(() => page.getByTestId('catalogue-counter').textContent()).toBe(`已接入 0 · 共 ${listed}`);

    const status = (id: string) => card(page, id).getByTestId('card-status').textContent();
    expect(await status('codex')).toBe('已安装，未启用');
    expect(await status('cursor')).toBe('已安装');
    expect(await status('gemini')).toBe('未安装');
    // No Linux build of the desktop app: its card says so and offers its page, not an install.
    expect(await status('codexdesktop')).toBe('暂无本系统版本');
    expect(await card(page, 'codexdesktop').getByRole('button', { name: '官网' }).count()).toBe(1);
    expect(await card(page, 'vscode').getByRole('button', { name: '下载页' }).count()).toBe(1);
    await expect.poll(() => card(page, 'codex').textContent()).toContain('v0.98.0');
    expect(await card(page, 'gemini').getByRole('button', { name: '一键安装' }).count()).toBe(1);
    expect(await card(page, 'codex').getByRole('button', { name: '一键安装' }).count()).toBe(0);
    expect(await card(page, 'zeroclaw').getByText('进阶', { exact: true }).count()).toBe(1);
  });

  it('filters by chip and search text and says so when nothing matches', async () => {
    const { page } = app();
    const chip = (label: string) => page.getByRole('button', { name: label, exact: true });
    const search = page.getByPlaceholder('搜索工具…');

    await chip('编辑器').click();
    expect(await ids(page)).toEqual(['cursor', 'vscode', 'windsurf', 'trae', 'traecn', 'qoder']);

    await chip('全部').click();
    await search.fill(' Claude ');
    expect(await ids(page)).toEqual(['claude', 'claudedesktop']);

    await search.fill('cn');
    expect(await ids(page)).toEqual(['traecn']);

    await chip('智能体').click();
    await search.fill('codex');
    await page.getByText('没有匹配的工具').waitFor();
    expect(await ids(page)).toEqual([]);

    await search.fill('');
    await chip('全部').click();
    expect((await ids(page)).length).toBe((await coreCatalogue(page)).length);
  });

  it("shows every tool of the core's catalogue with its description and logo, and no logo is of another tool", async () => {
    const { page } = app();
    const catalogue = await coreCatalogue(page);
    const catalogueIds = catalogue.map((d) => d.id);
    const logoIds = readdirSync(logoDir).map((file) => file.replace(/\.(svg|png)$/, ''));
    expect(catalogueIds.filter((id) => !logoIds.includes(id))).toEqual([]);
    expect(logoIds.filter((id) => !catalogueIds.includes(id))).toEqual([]);

    await expect.poll(async () => (await ids(page)).sort()).toEqual([...catalogueIds].sort());
    for (const { id, desc } of catalogue) {
      expect(await card(page, id).locator('p').textContent(), id).toBe(desc);
      await expect
        .poll(() => card(page, id).locator('img').evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth > 0), {
          message: `${id} shows its logo`,
        })
        .toBe(true);
    }
  });
});
