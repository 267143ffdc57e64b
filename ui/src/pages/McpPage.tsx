// "MCP 服务": Orvane's one list of MCP servers, each with a switch per tool that keeps MCP servers and is
// installed (or already has the server); switching writes that tool's own file, with history.
import { useCallback, useEffect, useState } from 'react';
import { Download, FlaskConical, Pencil, Plus, Trash2, TriangleAlert } from 'lucide-react';
import { Spinner } from '../components/Spinner';
import { errorText } from '../lib/bridge';
import {
  add_mcp_server,
  edit_mcp_server,
  import_mcp_servers,
  list_mcp_servers,
  remove_mcp_server,
  switch_mcp_server,
  test_mcp_server,
} from '../lib/commands';
import type { McpImportResult, McpServer, McpServerInput, McpTestResult, ToolDefinition } from '../lib/types';
import { useTools } from '../state/ToolsProvider';
import { McpImportCard } from './McpImportCard';
import { McpServerDialog } from './McpServerDialog';
import { definitionText, transportLabels } from './mcpForm';

const intro =
  '在这里统一维护 MCP 服务，按工具打开开关，就会写进该工具自己的配置文件（只改这一项，可在历史记录里撤销）。';

type TestState = { running: true } | { running: false; result?: McpTestResult; error?: string };

function ToolSwitch({
  server,
  tool,
  busy,
  onSwitch,
}: {
  server: McpServer;
  tool: ToolDefinition;
  busy: boolean;
  onSwitch: (on: boolean) => void;
}) {
  const on = server.tools.includes(tool.id);
  const takes = tool.mcp?.kinds.includes(server.transport) ?? false;
  const missing = server.missing?.includes(tool.id) ?? false;
  const title = !takes
    ? `${tool.name} 不支持${transportLabels[server.transport]}的 MCP 服务`
    : missing
      ? `${tool.name} 的配置文件里已没有它，再打开一次即可写回`
      : tool.mcp?.file;
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={`${server.name} 在 ${tool.name}`}
      title={title}
      disabled={busy || (!takes && !on)}
      onClick={() => onSwitch(!on || missing)}
      className={`flex items-center gap-2 rounded-lg border px-2.5 py-1.5 text-xs transition-colors disabled:cursor-not-allowed disabled:opacity-50 ${
        on
          ? 'border-cyber-accent/50 bg-cyber-accent/10 text-cyber-text'
          : 'border-cyber-border text-cyber-text-secondary hover:bg-cyber-elevated'
      }`}
    >
      <span className={`relative h-3.5 w-6 rounded-full ${on ? 'bg-cyber-accent' : 'bg-cyber-border'}`}>
        <span
          className={`absolute top-0.5 h-2.5 w-2.5 rounded-full bg-white transition-all ${on ? 'left-3' : 'left-0.5'}`}
        />
      </span>
      {tool.name}
      {!takes && <span className="text-cyber-text-muted">（不支持）</span>}
      {takes && missing && <TriangleAlert size={12} className="text-alert-amber" />}
    </button>
  );
}

function TestLine({ state }: { state: TestState | undefined }) {
  if (!state) return null;
  if (state.running) return <p className="text-xs text-cyber-text-muted">测试中…</p>;
  if (state.error)
    return (
      <p role="alert" className="whitespace-pre-wrap break-words font-mono text-xs text-alert-red">
        测试失败：{state.error}
      </p>
    );
  const tools = state.result?.tools ?? [];
  return (
    <p className="text-xs text-cyber-accent" data-testid="mcp-test-result">
      连接成功，可用工具 {tools.length} 个{tools.length ? `：${tools.map((tool) => tool.name).join('、')}` : ''}
    </p>
  );
}

export function McpPage() {
  const { catalogue, tools: statuses, showToast } = useTools();
  const [servers, setServers] = useState<McpServer[] | null>(null);
  const [imported, setImported] = useState<McpImportResult | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [tests, setTests] = useState<Record<string, TestState>>({});
  const [dialog, setDialog] = useState<{ editing: McpServer | null } | null>(null);
  const [removing, setRemoving] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      const list = await list_mcp_servers();
      setServers(list.servers);
      // The first use's import is shown when it found something; an asked-for import always is.
      const found = list.imported;
      if (found && found.added.length + found.merged.length + found.conflicts.length + found.problems.length)
        setImported(found);
      setLoadError(null);
    } catch (e) {
      setLoadError(errorText(e));
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const mcpTools = catalogue.filter((tool) => tool.mcp);
  const installed = (id: string) => statuses.some((status) => status.id === id && status.installed);
  const shownTools = (server: McpServer) =>
    mcpTools.filter((tool) => installed(tool.id) || server.tools.includes(tool.id));

  const run = async (key: string, action: () => Promise<void>) => {
    setBusy(key);
    try {
      await action();
    } catch (e) {
      showToast({ kind: 'err', msg: errorText(e) });
      await load();
    } finally {
      setBusy(null);
    }
  };

  const onSwitch = (server: McpServer, tool: ToolDefinition, on: boolean) =>
    run(server.name, async () => {
      await switch_mcp_server(server.name, tool.id, on);
      await load();
      showToast({ kind: 'ok', msg: `已在 ${tool.name} ${on ? '开启' : '关闭'} ${server.name}` });
    });

  const onRemove = (server: McpServer) => {
    setRemoving(null);
    void run(server.name, async () => {
      await remove_mcp_server(server.name);
      await load();
      showToast({ kind: 'ok', msg: `已删除 ${server.name}` });
    });
  };

  const onImport = () =>
    run('import', async () => {
      setImported(await import_mcp_servers());
      await load();
    });

  const onTest = async (server: McpServer) => {
    setTests((all) => ({ ...all, [server.name]: { running: true } }));
    try {
      const result = await test_mcp_server(server.name);
      setTests((all) => ({ ...all, [server.name]: { running: false, result } }));
    } catch (e) {
      setTests((all) => ({ ...all, [server.name]: { running: false, error: errorText(e) } }));
    }
  };

  const onSave = async (input: McpServerInput): Promise<string | null> => {
    const editing = dialog?.editing;
    try {
      const saved = editing ? await edit_mcp_server(editing.name, input) : await add_mcp_server(input);
      await load();
      setDialog(null);
      showToast({ kind: 'ok', msg: `已保存 ${saved.name}` });
      return null;
    } catch (e) {
      await load();
      return errorText(e);
    }
  };

  return (
    <div className="space-y-4 pb-4">
      <div className="flex items-center gap-4 rounded-[14px] border border-cyber-border bg-cyber-surface p-5 shadow-cyber-card">
        <p className="min-w-0 flex-1 text-[13px] text-cyber-text-secondary">{intro}</p>
        <button
          type="button"
          onClick={() => void onImport()}
          disabled={busy === 'import'}
          className="flex shrink-0 items-center gap-1.5 rounded-lg border border-cyber-border px-3 py-2 text-sm text-cyber-text hover:bg-cyber-elevated disabled:opacity-50"
        >
          {busy === 'import' ? <Spinner size={14} /> : <Download size={14} />}
          从各工具导入
        </button>
        <button
          type="button"
          onClick={() => setDialog({ editing: null })}
          className="flex shrink-0 items-center gap-1.5 rounded-lg bg-cyber-accent px-4 py-2 text-sm font-semibold text-white hover:bg-cyber-accent-secondary"
        >
          <Plus size={14} />
          添加服务
        </button>
      </div>

      {imported && <McpImportCard result={imported} catalogue={catalogue} onClose={() => setImported(null)} />}
      {loadError && (
        <p role="alert" className="text-sm text-alert-red">
          {loadError}
        </p>
      )}
      {servers === null && !loadError && <p className="text-sm text-cyber-text-muted">读取中…</p>}
      {servers?.length === 0 && (
        <div className="rounded-[14px] border border-dashed border-cyber-border bg-cyber-surface/40 py-10 text-center text-sm text-cyber-text-muted">
          还没有 MCP 服务。点「添加服务」新建，或「从各工具导入」已有的。
        </div>
      )}
      {servers?.map((server) => (
        <article
          key={server.name}
          data-testid={`mcp-server-${server.name}`}
          className="space-y-3 rounded-[14px] border border-cyber-border bg-cyber-surface p-4 shadow-cyber-card"
        >
          <div className="flex items-start gap-3">
            <div className="min-w-0 flex-1">
              <div className="flex items-center gap-2">
                <span className="text-[15px] font-bold text-cyber-text">{server.name}</span>
                <span className="rounded-md bg-cyber-elevated px-1.5 py-0.5 text-[11px] text-cyber-text-secondary">
                  {transportLabels[server.transport]}
                </span>
              </div>
              <div className="truncate font-mono text-[12px] text-cyber-text-muted" title={definitionText(server)}>
                {definitionText(server)}
              </div>
              {Object.keys({ ...server.env, ...server.headers }).length > 0 && (
                <div className="truncate font-mono text-[11.5px] text-cyber-text-muted">
                  {Object.entries({ ...server.env, ...server.headers })
                    .map(([name, value]) => `${name}=${value}`)
                    .join('  ')}
                </div>
              )}
            </div>
            <div className="flex shrink-0 gap-1">
              <button
                type="button"
                aria-label={`测试 ${server.name}`}
                title="测试"
                onClick={() => void onTest(server)}
                disabled={tests[server.name]?.running}
                className="rounded-md p-1.5 text-cyber-text-secondary hover:bg-cyber-elevated disabled:opacity-50"
              >
                <FlaskConical size={15} />
              </button>
              <button
                type="button"
                aria-label={`编辑 ${server.name}`}
                title="编辑"
                onClick={() => setDialog({ editing: server })}
                className="rounded-md p-1.5 text-cyber-text-secondary hover:bg-cyber-elevated"
              >
                <Pencil size={15} />
              </button>
              <button
                type="button"
                aria-label={`删除 ${server.name}`}
                title="删除"
                onClick={() => setRemoving(server.name)}
                disabled={busy === server.name}
                className="rounded-md p-1.5 text-cyber-text-secondary hover:bg-cyber-elevated disabled:opacity-50"
              >
                <Trash2 size={15} />
              </button>
            </div>
          </div>
          <div className="flex flex-wrap gap-2">
            {shownTools(server).length === 0 ? (
              <span className="text-xs text-cyber-text-muted">本机还没有装能用 MCP 服务的工具。</span>
            ) : (
              shownTools(server).map((tool) => (
                <ToolSwitch
                  key={tool.id}
                  server={server}
                  tool={tool}
                  busy={busy === server.name}
                  onSwitch={(on) => void onSwitch(server, tool, on)}
                />
              ))
            )}
          </div>
          {removing === server.name && (
            <div
              role="alertdialog"
              aria-label={`删除 ${server.name}`}
              className="flex items-center gap-2 rounded-lg border border-alert-red/40 p-2.5 text-[13px]"
            >
              <span className="flex-1 text-cyber-text">
                删除 {server.name}？已打开它的工具会一并移除这一项，其余设置不动。
              </span>
              <button
                type="button"
                onClick={() => setRemoving(null)}
                className="rounded-md border border-cyber-border px-3 py-1 text-cyber-text hover:bg-cyber-elevated"
              >
                取消
              </button>
              <button
                type="button"
                onClick={() => onRemove(server)}
                className="rounded-md bg-alert-red px-3 py-1 font-semibold text-white"
              >
                删除
              </button>
            </div>
          )}
          <TestLine state={tests[server.name]} />
        </article>
      ))}
      {dialog && <McpServerDialog editing={dialog.editing} onSave={onSave} onClose={() => setDialog(null)} />}
    </div>
  );
}
