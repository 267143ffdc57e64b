// The Codex CLI panel end to end: the relay test against a loopback relay, separate keys per
// route, writing the profile through the real core and the card's new status.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { card, expectToast, useRunningApp } from './support/app';
import { buildSettings } from './support/buildSettings';
import { GOOD_KEY, REJECTED_MESSAGE, useRelayStub } from './support/relayStub';

describe('Codex CLI panel', () => {
  const app = useRunningApp();
  const relay = useRelayStub();

  const panel = () => app().page.getByTestId('tool-detail-panel');
  const keyField = () => panel().locator('#tool-api-key');
  const modelField = () => panel().locator('#tool-model');

  it('opens from the card with the relay route, an empty key and the first Codex model', async () => {
    const { page } = app();
    await card(page, 'codex').click();
    await panel().waitFor();
    expect(await panel().getByText('澄岚密钥（本工具单独保存）').count()).toBe(1);
    expect(await keyField().inputValue()).toBe('');
    expect(await modelField().inputValue()).toBe('gpt-5.5');
  });

  it('"测试" reports the relay\'s 401 message, then success with a good key', async () => {
    const { page } = app();
    await keyField().fill('sk-e2e-wrong');
    await panel().getByRole('button', { name: '测试' }).click();
    await expectToast(page, 'err', `测试失败：${REJECTED_MESSAGE}`);

    const request = relay().requests.at(-1)!;
    expect(request.path).toBe('/v1/chat/completions');
    expect(request.headers.authorization).toBe('Bearer sk-e2e-wrong');
    expect(JSON.parse(request.body)).toEqual({
      model: 'gpt-5.5',
      messages: [{ role: 'user', content: 'ping' }],
      max_tokens: 1,
    });

    await keyField().fill(GOOD_KEY);
    await panel().getByRole('button', { name: '测试' }).click();
    await expectToast(page, 'ok', '连接成功，模型「gpt-5.5」可用');
    expect(relay().requests.at(-1)!.headers.authorization).toBe(`Bearer ${GOOD_KEY}`);
  });

  it('keeps a separate key for each route', async () => {
    await panel().getByRole('radio', { name: '官方接口' }).click();
    expect(await panel().getByText('官方密钥', { exact: true }).count()).toBe(1);
    expect(await keyField().inputValue()).toBe('');
    expect(await panel().getByTestId('official-base-url').textContent()).toContain('/v1');
    const models = await panel().getByRole('radiogroup', { name: '选择模型' }).getByRole('radio').allTextContents();
    expect(models).toEqual(['gpt-5.5', 'gpt-5.4', 'gpt-5.4-mini', 'gpt-5.3-codex']);
    expect(await panel().getByRole('button', { name: '测试' }).count()).toBe(0);

    await keyField().fill('sk-official-e2e');
    await panel().getByRole('radio', { name: '澄岚中转' }).click();
    expect(await keyField().inputValue()).toBe(GOOD_KEY);
    await panel().getByRole('radio', { name: '官方接口' }).click();
    expect(await keyField().inputValue()).toBe('sk-official-e2e');
    await panel().getByRole('radio', { name: '澄岚中转' }).click();
  });

  it('the link under the key opens the relay website with the system opener', async () => {
    const { machine } = app();
    await panel().getByRole('button', { name: '还没有密钥？点此前往澄岚官网获取' }).click();
    await expect.poll(() => machine.openedUrls()).toEqual([buildSettings().relayWebsite]);
  });

  it('"仅修改配置" writes the Codex files and the card turns "已接入澄岚中转"', async () => {
    const { page, machine } = app();
    await panel().getByRole('button', { name: 'gpt-5.4', exact: true }).click();
    expect(await modelField().inputValue()).toBe('gpt-5.4');
    await panel().getByRole('button', { name: '仅修改配置' }).click();
    await expectToast(page, 'ok', '已写入澄岚中转配置');

    const auth = JSON.parse(readFileSync(join(machine.home, '.codex', 'auth.json'), 'utf8'));
    expect(auth).toEqual({ OPENAI_API_KEY: GOOD_KEY });
    const config = readFileSync(join(machine.home, '.codex', 'config.toml'), 'utf8');
    expect(config).toMatch(/^model = "gpt-5\.4"$/m);
    expect(config).toMatch(/^model_provider = "ov"$/m);
    expect(config).toContain(buildSettings().relayBaseUrl);

    await expect
      .poll(() => card(page, 'codex').getByTestId('card-status').textContent())
      .toBe('已接入澄岚中转');
    await expect.poll(() => panel().getByText('已接入', { exact: true }).count()).toBe(1);
  });

  it('remembers the keys in the key store across a reload', async () => {
    const { page } = app();
    await page.reload();
    await card(page, 'codex').click();
    await expect.poll(() => keyField().inputValue()).toBe(GOOD_KEY);
    await panel().getByRole('radio', { name: '官方接口' }).click();
    await expect.poll(() => keyField().inputValue()).toBe('sk-official-e2e');
  });
});
