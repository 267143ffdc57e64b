// The other pages and the shell: the Cursor panel leading to its tutorial, the overview, the
// environment detection, the theme surviving a reload, and screenshots of every page in both themes.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { card, chooseTheme, coreCatalogue, goTo, useRunningApp } from './support/app';
import { screenshot } from './support/harness';

const theme = (page: Page) => page.evaluate(() => document.documentElement.getAttribute('data-theme'));

describe('pages and shell', () => {
  const app = useRunningApp();

  it('the Cursor panel leads to its tutorial, opened and scrolled to on the guide page', async () => {
    const { page } = app();
    await card(page, 'cursor').click();
    const panel = page.getByTestId('tool-detail-panel');
    await panel.getByText('这是编辑器，接入中转分几步').waitFor();
    expect(await panel.getByRole('button', { name: '官网' }).count()).toBe(1);
    expect(await panel.getByRole('button', { name: '仅修改配置' }).count()).toBe(0);
    await screenshot(page, 'panel-cursor-light');

    await panel.getByRole('button', { name: '查看完整配置教程（共 5 步）' }).click();
    await page.getByRole('heading', { name: '新手说明' }).waitFor();
    expect(await panel.count()).toBe(0);
    const row = page.getByTestId('tutorial-cursor');
    await expect.poll(() => row.getAttribute('data-open')).toBe('true');
    expect(await page.locator('[data-testid^="tutorial-"][data-open="true"]').count()).toBe(1);
    expect(await row.locator('ol > li').count()).toBe(5);
    // Scrolled so that the row's top meets the top of the scrolling area, or as far as the page goes.
    await expect
      .poll(() =>
        row.evaluate((element) => {
          const area = element.closest('.pulse-scroll')!;
          const top = element.getBoundingClientRect().top - area.getBoundingClientRect().top;
          const atEnd = area.scrollTop + area.clientHeight >= area.scrollHeight - 2;
          return area.scrollTop > 0 && top >= 0 && (top < 20 || atEnd);
        }),
      )
      .toBe(true);
  });

  it("the guide names the panel's real buttons", async () => {
    const { page } = app();
    await goTo(page, '新手说明');
    const text = (await page.locator('main').textContent()) ?? '';
    expect(text).toContain('只想写配置不打开，可点「仅修改配置」。');
    expect(text).toContain('建议用 Orvane 的「启动工具」按钮启动，接入最稳。');
    expect(text).toContain('再点一次「启动工具」即可覆盖');
    expect(text).not.toContain('启动应用');
    expect(text).not.toContain('应用并启动');
  });

  it('the overview counts the tools of the fake machine', async () => {
    const { page } = app();
    await goTo(page, '状态总览');
    const main = page.locator('main');
    const listed = (await coreCatalogue(page)).length;
    await expect.poll(() => main.textContent()).toContain(`${listed}工具总数`);
    expect(await main.textContent()).toContain('3已安装');
    expect(await main.textContent()).toContain('0已接入');
    expect(await page.locator('[data-testid^="overview-row-"]').count()).toBe(listed);
    expect(await page.getByTestId('overview-row-gemini').textContent()).toContain('未安装');
  });

  it('the environment page detects the runtimes only when asked, and forgets them on leaving', async () => {
    const { page } = app();
    await goTo(page, '本机环境');
    await page.getByText('点右上角「检测」查看本机运行环境').waitFor();
    await page.getByRole('button', { name: '检测', exact: true }).click();
    await page.getByRole('button', { name: '重新检测' }).waitFor({ timeout: 15_000 });
    const node = page.getByTestId('env-card-node');
    expect(await node.textContent()).toContain('v20.1.0（过旧，需升级到 24.16+）');
    expect(await node.getByRole('button', { name: '升级' }).count()).toBe(1);
    expect(await page.locator('[data-testid^="env-card-"]').count()).toBeGreaterThanOrEqual(4);

    await goTo(page, '新手说明');
    await goTo(page, '本机环境');
    await page.getByText('点右上角「检测」查看本机运行环境').waitFor();
  });

  it('keeps the dark theme across a reload', async () => {
    const { page } = app();
    expect(await theme(page)).toBe('light');
    await chooseTheme(page, '深色');
    expect(await theme(page)).toBe('dark');
    await page.reload();
    await expect.poll(() => theme(page)).toBe('dark');
    expect(await page.evaluate(() => localStorage.getItem('orvane.theme'))).toBe('dark');
    await chooseTheme(page, '浅色');
    expect(await theme(page)).toBe('light');
  });

  it('saves a screenshot of every page in light and dark', async () => {
    const { page } = app();
    const pages = [
      ['apps', '工具管理'],
      ['news', '状态总览'],
      ['mcp', 'MCP 服务'],
      ['localLlm', '本机环境'],
      ['courses', '新手说明'],
    ] as const;
    for (const mode of ['light', 'dark'] as const) {
      await chooseTheme(page, mode === 'dark' ? '深色' : '浅色');
      for (const [id, label] of pages) {
        await goTo(page, label);
        if (id === 'apps') await card(page, 'codex').getByTestId('card-status').waitFor();
        if (id === 'localLlm') {
          await page.getByRole('button', { name: '检测', exact: true }).click();
          await page.getByTestId('env-card-node').waitFor({ timeout: 15_000 });
        }
        // Let the entrance motion settle.
        await page.waitForTimeout(700);
        await screenshot(page, `${id}-${mode}`);
      }
    }
  });
});
