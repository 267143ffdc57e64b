// "验证" end to end: the real core runs a fake Codex CLI (tests/fake-tools/tool.mjs) that reads the
// files written through the panel and calls the loopback relay.
import { writeFileSync, chmodSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { card, expectToast, goTo, useRunningApp } from './support/app';
import { repoRoot, screenshot } from './support/harness';
import { GOOD_KEY, replyTo, useRelayStub } from './support/relayStub';

describe('verifying a tool through the real core', () => {
  const app = useRunningApp();
  const relay = useRelayStub();
  beforeAll(() => {
    const codex = join(app().machine.bin, 'codex');
    const fake = join(repoRoot, 'tests', 'fake-tools', 'tool.mjs');
    writeFileSync(codex, `#!/bin/sh\nexec '${process.execPath}' '${fake}' codex "$@"\n`);
    chmodSync(codex, 0o755);
  });

  const panel = () => app().page.getByTestId('tool-detail-panel');
  const outcome = () => panel().getByTestId('verify-outcome');

  async function writeKey(key: string) {
    await panel().locator('#tool-api-key').fill(key);
    await panel().getByRole('button', { name: '仅修改配置' }).click();
    await expectToast(app().page, 'ok', '已写入澄岚中转配置');
  }

  it('"验证" on a configured tool runs it against the relay and shows its reply', async () => {
    await card(app().page, 'codex').click();
    await panel().waitFor();
    await writeKey(GOOD_KEY);
    await panel().getByRole('button', { name: '验证' }).click();
    await expect.poll(() => outcome().textContent(), { timeout: 30_000 }).toMatch(/^验证通过（\d+\.\d 秒）/);
    const request = relay().requests.at(-1)!;
    // The sum the relay worked out for the question of the run.
    expect(replyTo(request.body)).toMatch(/^\d+$/);
    expect(await outcome().textContent()).toContain(`工具的回复：${replyTo(request.body)}`);
    expect(request.path).toBe('/v1/responses');
    expect(request.headers.authorization).toBe(`Bearer ${GOOD_KEY}`);
    expect(JSON.parse(request.body).model).toBe('gpt-5.5');
    await screenshot(app().page, 'verify-passed');
  });

  it('"验证" with a wrong key says 密钥无效 and never shows the key', async () => {
    await writeKey('sk-e2e-wrong-key-1234');
    await panel().getByRole('button', { name: '验证' }).click();
    await expect.poll(() => outcome().textContent(), { timeout: 30_000 }).toMatch(/^验证未通过：密钥无效/);
    expect(await outcome().textContent()).toContain('接口返回：令牌无效或已过期');
    expect(await outcome().textContent()).toContain('工具最后的输出：');
    expect(await panel().locator('#tool-api-key').inputValue()).toBe('sk-e2e-wrong-key-1234');
    expect(await outcome().textContent()).not.toContain('sk-e2e-wrong-key-1234');
    await screenshot(app().page, 'verify-wrong-key');
  });

  it('the overview verifies the connected tools one after the other, each in its own row', async () => {
    const { page } = app();
    await panel().getByRole('button', { name: '关闭' }).click();
    await goTo(page, '状态总览');
    // The Codex desktop app shares the Codex configuration file but is not installed: it is neither
    // counted nor run.
    await page.getByRole('button', { name: '验证已接入的工具（1）' }).click();
    const row = (id: string) => page.getByTestId(`verify-row-${id}`).textContent();
    await expect.poll(() => row('codex'), { timeout: 30_000 }).toContain('验证未通过：密钥无效');
    expect(await page.getByTestId('verify-row-codexdesktop').count()).toBe(0);
    expect(await page.getByTestId('overview-row-codexdesktop').textContent()).not.toContain('已接入');
    await screenshot(page, 'verify-overview');
  });
});
