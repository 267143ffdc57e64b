import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { EnvStatus } from '../lib/types';
import { EnvironmentPage } from './EnvironmentPage';

const commands = vi.hoisted(() => ({
  check_environments: vi.fn<() => Promise<EnvStatus[]>>(),
  install_environment: vi.fn<(id: string) => Promise<true>>(),
}));
vi.mock('../lib/commands', () => commands);
// The history list has tests of its own (HistorySection.test.tsx).
vi.mock('../panels/HistorySection', () => ({ HistorySection: () => null }));

const env = (patch: Partial<EnvStatus> & Pick<EnvStatus, 'id' | 'name'>): EnvStatus => ({
  note: '',
  installed: false,
  version: null,
  canInstall: false,
  outdated: false,
  leastVersion: null,
  neededHere: true,
  ...patch,
});

const placeholder = '点右上角「检测」查看本机运行环境';

describe('EnvironmentPage', () => {
  beforeEach(() => {
    commands.check_environments.mockReset();
    commands.install_environment.mockReset().mockResolvedValue(true);
  });

  it('detects only when asked and shows each runtime with its one action', async () => {
    commands.check_environments.mockResolvedValue([
      env({
        id: 'node',
        name: 'Node.js',
        installed: true,
        version: 'v20.1.0',
        outdated: true,
        leastVersion: '24.16',
        canInstall: true,
      }),
      env({ id: 'python', name: 'Python', installed: true, version: '' }),
      env({ id: 'go', name: 'Go', note: '未检测到 Go', canInstall: true }),
      env({ id: 'winget', name: 'winget', note: '仅 Windows 支持', neededHere: false }),
      env({ id: 'deno', name: 'Deno' }),
    ]);
    render(<EnvironmentPage />);
    expect(screen.getByText(placeholder)).toBeInTheDocument();
    expect(commands.check_environments).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: '检测' }));
    await screen.findByRole('button', { name: '重新检测' });

    const card = (id: string) => screen.getByTestId(`env-card-${id}`);
    expect(card('node')).toHaveTextContent('v20.1.0（过旧，需升级到 24.16+）');
    expect(card('python')).toHaveTextContent('已安装');
    expect(card('python')).toHaveTextContent('已就绪');
    expect(card('go')).toHaveTextContent('未检测到 Go');
    expect(card('winget')).toHaveTextContent('本系统不需要');
    expect(card('deno')).toHaveTextContent('未安装');
    expect(card('deno')).toHaveTextContent('需手动安装');
    expect(card('deno')).toHaveTextContent(/^D/);

    commands.install_environment.mockImplementation(async (id) => {
      if (id === 'go') throw '启动安装脚本失败: No such file or directory (os error 2)';
      return true;
    });
    fireEvent.click(screen.getByRole('button', { name: '升级' }));
    fireEvent.click(screen.getByRole('button', { name: '安装' }));
    expect(commands.install_environment.mock.calls).toEqual([['node'], ['go']]);
    // Each says on its card whether the installer started.
    await waitFor(() => expect(card('node')).toHaveTextContent('安装窗口已打开，装好后点「重新检测」'));
    await waitFor(() => expect(card('go')).toHaveTextContent('启动安装脚本失败: No such file or directory (os error 2)'));
  });

  it('keeps the placeholder and "检测" when the first detection fails, and says why', async () => {
    commands.check_environments.mockRejectedValue('扫描失败: 任务被取消');
    render(<EnvironmentPage />);
    fireEvent.click(screen.getByRole('button', { name: '检测' }));
    await waitFor(() => expect(screen.getByRole('button', { name: '检测' })).toBeEnabled());
    expect(screen.getByText(placeholder)).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent('扫描失败: 任务被取消');
  });

  it('starts undetected on every visit', async () => {
    commands.check_environments.mockResolvedValue([env({ id: 'node', name: 'Node.js', installed: true })]);
    const first = render(<EnvironmentPage />);
    fireEvent.click(screen.getByRole('button', { name: '检测' }));
    await screen.findByTestId('env-card-node');
    first.unmount();
    render(<EnvironmentPage />);
    expect(screen.getByText(placeholder)).toBeInTheDocument();
  });
});
