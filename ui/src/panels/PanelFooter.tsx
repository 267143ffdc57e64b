import { useEffect, useState } from 'react';
import { ExternalLink, FolderOpen, Trash2 } from 'lucide-react';
import { failureText } from '../lib/failure';
import { uninstall_tool } from '../lib/commands';
import type { ToolDefinition } from '../data/tools';
import type { ToolStatus } from '../lib/types';
import { Hint } from '../components/Hint';
import { Spinner } from '../components/Spinner';
import { planLaunch } from '../state/launch';
import { useTools } from '../state/ToolsProvider';
import type { Verification } from '../state/useVerification';
import { VerifyButton } from './VerifyButton';

/** Uninstall needs two clicks; the confirmation resets whenever another tool is selected. */
function UninstallButton({ toolId }: { toolId: string }) {
  const { showToast, closeTool, refresh } = useTools();
  const [confirming, setConfirming] = useState(false);
  const [uninstalling, setUninstalling] = useState(false);

  useEffect(() => setConfirming(false), [toolId]);

  const click = async () => {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    setUninstalling(true);
    try {
      await uninstall_tool(toolId);
      showToast({ kind: 'ok', msg: '已打开卸载窗口，完成后回主界面点「刷新」' });
      closeTool();
      window.setTimeout(() => void refresh(), 1500);
    } catch (error) {
      showToast({ kind: 'err', msg: failureText('卸载失败', error) });
    } finally {
      setUninstalling(false);
      setConfirming(false);
    }
  };

  return (
    <button
      type="button"
      title="只卸载该工具本身，不会动 Node/Python 等运行环境"
      disabled={uninstalling}
      onClick={() => void click()}
      className="flex items-center gap-1.5 text-[13px] text-cyber-text-muted transition-colors hover:text-cyber-error disabled:opacity-60"
    >
      {uninstalling ? <Spinner size={13} /> : <Trash2 size={13} />}
      {uninstalling ? (
        '卸载中…'
      ) : confirming ? (
        <span className="font-bold text-cyber-error">确认卸载？</span>
      ) : (
        '卸载'
      )}
    </button>
  );
}

export function PanelFooter({
  status,
  definition,
  verification,
}: {
  status: ToolStatus | undefined;
  definition: ToolDefinition;
  /** Given for tools that can be verified: the "验证" button stands beside "启动工具". */
  verification?: Verification;
}) {
  const {
    apiKey,
    selectedModel,
    applying,
    launching,
    launchAfterApply,
    agreedConfigPolicy,
    apply,
    handleLaunch,
    openFolder,
    openWebsite,
  } = useTools();
  const noConfig = definition.noModelConfig === true;
  const plan = planLaunch({
    noModelConfig: noConfig,
    agreedConfigPolicy,
    launchAfterApply,
    key: apiKey,
    model: selectedModel,
  });
  const launchDisabled = launching || applying || plan.kind === 'nothing';

  return (
    // One row: the folder is an icon with its name in a tooltip, so the buttons fit the panel's width.
    <div
      className="flex flex-nowrap items-center justify-end gap-2.5 border-t border-cyber-border px-5 py-3"
      data-testid="panel-footer"
    >
      {status?.installed && <UninstallButton toolId={definition.id} />}
      <div className="flex-1" />
      {noConfig && definition.website ? (
        <button
          type="button"
          onClick={() => void openWebsite(definition.website!)}
          className="flex items-center gap-1.5 rounded-lg border border-cyber-border px-3 py-2 text-[13px] text-cyber-text-secondary hover:text-cyber-text"
        >
          <ExternalLink size={14} />
          官网
        </button>
      ) : (
        <Hint text="打开配置目录">
          <button
            type="button"
            aria-label="配置目录"
            onClick={() => void openFolder(definition.id)}
            className="flex h-11 w-11 shrink-0 items-center justify-center rounded-lg border border-cyber-border text-cyber-text-secondary hover:text-cyber-text"
          >
            <FolderOpen size={16} />
          </button>
        </Hint>
      )}
      {!noConfig && (
        <button
          type="button"
          disabled={applying || launching}
          onClick={() => void apply()}
          className="flex h-11 shrink-0 items-center gap-1.5 whitespace-nowrap rounded-lg border border-cyber-accent/50 px-4 text-[14px] font-bold text-cyber-accent hover:bg-cyber-accent/5 disabled:opacity-40"
        >
          {applying && <Spinner size={14} />}
          {status?.configError ? '替换并写入' : '仅修改配置'}
        </button>
      )}
      {verification && <VerifyButton toolId={definition.id} verification={verification} />}
      <button
        type="button"
        disabled={launchDisabled}
        onClick={() => void handleLaunch()}
        className={`cjk-btn flex h-11 shrink-0 items-center gap-1.5 whitespace-nowrap rounded-lg px-5 text-[15px] font-extrabold ${
          launchDisabled
            ? 'cursor-not-allowed bg-cyber-elevated text-cyber-text-muted'
            : 'bg-cyber-accent text-cyber-on-accent shadow-cyber-glow hover:bg-cyber-accent-secondary'
        }`}
      >
        {launching && <Spinner size={15} />}
        {launching ? '处理中…' : '启动工具'}
      </button>
    </div>
  );
}
