import { describe, expect, it } from 'vitest';
import { emptyForm, formOf, inputOf } from './mcpForm';
import type { McpServer } from '../lib/types';

describe('the MCP server form', () => {
  it('sends a stdio server with one argument a line and its environment', () => {
    const input = inputOf(
      {
        ...emptyForm,
        name: 'files',
        command: ' npx ',
        args: '-y\n@scope/files server\n\n/srv\r\n',
        env: 'TOKEN=a=b\nROOT = /srv',
      },
      ['claude'],
    );
    expect(input).toEqual({
      name: 'files',
      transport: 'stdio',
      command: 'npx',
      args: ['-y', '@scope/files server', '/srv'],
      env: { TOKEN: 'a=b', ROOT: '/srv' },
      tools: ['claude'],
    });
  });

  it('sends a remote server with its headers', () => {
    expect(
      inputOf(
        {
          ...emptyForm,
          name: 'web',
          transport: 'sse',
          url: 'https://x.example/sse',
          headers: 'Authorization: Bearer a:b',
        },
        [],
      ),
    ).toEqual({
      name: 'web',
      transport: 'sse',
      url: 'https://x.example/sse',
      headers: { Authorization: 'Bearer a:b' },
      tools: [],
    });
  });

  it('keeps a stored value the user left as it was shown (masked), and sends a new one', () => {
    const shown: McpServer = {
      name: 'files',
      transport: 'stdio',
      command: 'npx',
      env: { TOKEN: '****1234', ROOT: '****/srv' },
      tools: ['codex'],
    };
    const form = formOf(shown);
    expect(form.env).toBe('TOKEN=****1234\nROOT=****/srv');
    const input = inputOf({ ...form, env: 'TOKEN=****1234\nROOT=/data' }, shown.tools, shown);
    expect(input).toMatchObject({ env: { TOKEN: null, ROOT: '/data' } });
  });

  it.each([
    [{ ...emptyForm, name: 'has space', command: 'x' }, '名称只能用英文字母、数字、- 和 _，最多 64 个字符'],
    [{ ...emptyForm, name: 'a' }, '请填写启动命令'],
    [{ ...emptyForm, name: 'a', command: 'x', env: 'no separator' }, '环境变量每行写成「名称=值」：no separator'],
    [
      { ...emptyForm, name: 'a', transport: 'http' as const, url: 'ftp://x' },
      '请填写以 http:// 或 https:// 开头的服务地址',
    ],
    [
      { ...emptyForm, name: 'a', transport: 'http' as const, url: 'http://x', headers: ': v' },
      '请求头每行写成「名称: 值」：: v',
    ],
  ])('says what to fix: %#', (form, text) => {
    expect(inputOf(form, [])).toBe(text);
  });
});
