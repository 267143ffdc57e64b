// "指定路径" through the page and the real core: a tool installed where no list looks is given its
// executable in the panel, is then detected from there (after a reload too), is reported once the file
// is gone, and "恢复自动检测" forgets it.
import { chmodSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { card, expectToast, useRunningApp } from './support/app';
import { screenshot } from './support/harness';

describe('a tool at a path the user picks', () => {
  const app = useRunningApp();
  const panel = () => app().page.getByTestId('tool-detail-panel');
  const status = (id: string) => card(app().page, id).getByTestId('card-status').textContent();

  it('is detected from there until the file is gone, and forgotten on request', async () => {
    const { page, machine } = app();
    const dir = join(machine.root, 'opt', 'wrapped');
    mkdirSync(dir, { recursive: true });
    const exe = join(dir, 'gemini-in-a-box');
    writeFileSync(exe, "#!/bin/sh\necho '0.61.0'\n");
    chmodSync(exe, 0o755);
    await expect.poll(() => status('gemini')).toBe('未安装');

    await card(page, 'gemini').getByRole('button', { name: '指定路径' }).click();
    const section = panel().getByTestId('tool-path');
    await section.getByRole('button', { name: '指定路径' }).click();
    // A path that is not a program is refused with the core's reason, and nothing is kept.
    await section.getByLabel('可执行文件的完整路径').fill(dir);
    await section.getByRole('button', { name: '保存' }).click();
    await expectToast(page, 'err', `指定路径失败：不是可执行文件：${dir}`);
    await section.getByLabel('可执行文件的完整路径').fill(exe);
    await section.getByRole('button', { name: '保存' }).click();
    await expectToast(page, 'ok', '已指定路径，之后检测、启动和验证都用它');
    await expect.poll(() => section.textContent()).toContain('已指定');
    expect(await section.textContent()).toContain(exe);
    await screenshot(page, 'panel-tool-path');
    await panel().getByRole('button', { name: '关闭' }).click();
    await expect.poll(() => card(page, 'gemini').getAttribute('data-installed')).toBe('true');
    expect(await card(page, 'gemini').getByTestId('card-version').textContent()).toContain('0.61.0');

    await page.reload();
    await expect.poll(() => card(page, 'gemini').getAttribute('data-installed')).toBe('true');

    rmSync(exe);
    await page.getByRole('button', { name: '刷新' }).click();
    await expect.poll(() => status('gemini')).toBe('指定的路径已不存在');
    await card(page, 'gemini').getByRole('button', { name: '指定路径' }).click();
    expect(await section.getByRole('alert').textContent()).toContain('指定的路径已不存在');
    await section.getByRole('button', { name: '恢复自动检测' }).click();
    await expectToast(page, 'ok', '已恢复自动检测');
    await panel().getByRole('button', { name: '关闭' }).click();
    await expect.poll(() => status('gemini')).toBe('未安装');
  });
});
