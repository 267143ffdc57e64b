import { describe, expect, it } from 'vitest';
import { failureText, readableReason } from './failure';

describe('failureText', () => {
  it.each([
    ['another failure of the core is named after what failed', '恢复失败', '写入失败: 磁盘已满', '恢复失败：写入失败: 磁盘已满'],
    ['the same words are not said twice', '启动安装失败', '启动安装失败: Permission denied', '启动安装失败: Permission denied'],
    ['a plain Chinese reason gets what failed in front', '写入失败', '不支持的工具', '写入失败：不支持的工具'],
    ['a raw browser text is translated and kept as the detail', '读取工具状态失败', new TypeError('Failed to fetch'), '读取工具状态失败：网络连不上或被拒绝（Failed to fetch）'],
    ['a raw library text of the key store', '保存密钥失败', 'Cannot autolaunch D-Bus without X11 $DISPLAY', '保存密钥失败：系统密钥服务不可用（Cannot autolaunch D-Bus without X11 $DISPLAY）'],
    ['an unknown English text stays as the detail', '打开链接失败', 'EACCES', '打开链接失败：EACCES'],
    ['nothing at all', '卸载失败', '', '卸载失败：未知原因'],
  ])('%s', (_, what, error, expected) => {
    expect(failureText(what, error)).toBe(expected);
  });

  it('a reason alone reads in Chinese first', () => {
    expect(readableReason('Failed to fetch')).toBe('网络连不上或被拒绝（Failed to fetch）');
    expect(readableReason('密钥无效')).toBe('密钥无效');
  });
});
