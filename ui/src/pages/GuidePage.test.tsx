import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { appSettings, fakeNative } from '../test/fakeNative';
import { settle } from '../test/renderTools';
import { ToolsProvider } from '../state/ToolsProvider';
import { GuidePage } from './GuidePage';

afterEach(() => {
  delete window.webkit;
});

async function renderGuide() {
  render(
    <ToolsProvider>
      <GuidePage />
    </ToolsProvider>,
  );
  await settle();
}

const rowIds = () =>
  screen.queryAllByTestId(/^tutorial-/).map((row) => row.getAttribute('data-testid')!.replace('tutorial-', ''));

describe("the guide page from the core's catalogue", () => {
  it('lists the tutorials in catalogue order and shows one with the relay address filled in', async () => {
    fakeNative();
    await renderGuide();
    expect(rowIds()).toEqual(['clawx', 'qoder', 'cursor', 'vscode', 'windsurf', 'trae', 'traecn']);
    expect(screen.getByText(/多数可手动接入中转，个别（如 Qoder）只能用厂商自带密钥/)).toBeInTheDocument();
    expect(screen.getByText('在终端里对话写码，如 Claude Code、Codex CLI，最常用、最稳。')).toBeInTheDocument();

    const row = screen.getByTestId('tutorial-vscode');
    act(() => fireEvent.click(within(row).getByRole('button')));
    expect(within(row).getAllByRole('listitem')).toHaveLength(6);
    expect(row).toHaveTextContent(`apiBase: ${appSettings().relayBaseUrl}`);
    expect(document.body.textContent).not.toContain('{relayBaseUrl}');
  });

  it('without a catalogue leaves the tutorials out', async () => {
    fakeNative({
      get_tool_catalogue: () => {
        throw '未知命令: get_tool_catalogue';
      },
    });
    await renderGuide();
    expect(rowIds()).toEqual([]);
    expect(screen.queryByText('编辑器接入中转教程')).not.toBeInTheDocument();
  });
});
