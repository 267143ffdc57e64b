// Every endpoint the page uses comes from the core's build settings: run against a build configured
// for another relay (ORVANE_E2E_BUILD), the model lists, the website link, the tutorials and the key
// test all use that build's addresses.
import { describe, expect, it } from 'vitest';
import { card, goTo, useRunningApp } from './support/app';
import { buildSettings } from './support/buildSettings';
import { GOOD_KEY, startRelayStub } from './support/relayStub';

describe("endpoints from the core's build settings", () => {
  const app = useRunningApp();
  const settings = buildSettings();
  const panel = () => app().page.getByTestId('tool-detail-panel');

  it('asks the configured pricing URL for the model lists and offers what it answers', async () => {
    const { page, browser } = app();
    const asked: string[] = [];
    await browser.context.route(settings.pricingUrl, (route) => {
      asked.push(route.request().url());
      return route.fulfill({
        json: { data: { group_special: { 'gpt-e2e-live': ['default'], 'gpt-e2e-older': ['default'] } } },
        headers: { 'Access-Control-Allow-Origin': '*' },
      });
    });
    await page.evaluate(() => localStorage.removeItem('orvane.modelCache'));
    await page.reload();
    await card(page, 'codex').click();
    await expect.poll(() => panel().getByRole('button', { name: 'gpt-e2e-live' }).count()).toBe(1);
    expect(new Set(asked)).toEqual(new Set([settings.pricingUrl]));
    expect(await panel().locator('#tool-model').inputValue()).toBe('gpt-e2e-older'); // the first, by descending order
  });

  it('opens the configured website and tests the key against the configured relay', async () => {
    const { page, machine } = app();
    await panel().getByRole('button', { name: '还没有密钥？点此前往澄岚官网获取' }).click();
    await expect.poll(() => machine.openedUrls()).toEqual([settings.relayWebsite]);

    const relay = await startRelayStub();
    try {
      await panel().locator('#tool-api-key').fill(GOOD_KEY);
      await panel().getByRole('button', { name: '测试' }).click();
      await expect.poll(() => relay.requests.length).toBe(1);
      expect(relay.requests[0]!.path).toBe(`${new URL(settings.relayBaseUrl).pathname}/chat/completions`);
    } finally {
      await relay.close();
    }
    await panel().getByRole('button', { name: '关闭' }).click();
    await page.getByText('连接成功', { exact: false }).waitFor();
  });

  it('quotes the configured relay address in the tutorials and the guide', async () => {
    const { page } = app();
    await goTo(page, '新手说明');
    expect(await page.locator('main').textContent()).toContain(new URL(settings.relayWebsite).host);
    for (const id of ['cursor', 'vscode', 'clawx']) {
      const row = page.getByTestId(`tutorial-${id}`);
      await row.getByRole('button').first().click();
      expect(await row.textContent(), id).toContain(settings.relayBaseUrl);
    }
  });
});
