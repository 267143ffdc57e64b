// The add and edit form of an MCP server, in the page's modal dialog.
import { useState } from 'react';
import { Modal, ModalHeader } from '../components/Modal';
import { SegmentedSwitch } from '../components/SegmentedSwitch';
import type { McpServer, McpServerInput, McpTransport } from '../lib/types';
import { emptyForm, formOf, inputOf, type McpForm } from './mcpForm';

const transportSegments: readonly { value: McpTransport; label: string }[] = [
  { value: 'stdio', label: '本地命令' },
  { value: 'http', label: '远程 HTTP' },
  { value: 'sse', label: '远程 SSE' },
];

interface McpServerDialogProps {
  /** The server being edited; none to add one. */
  editing: McpServer | null;
  /** Sends the form; answers the core's failure text, or null when it was saved. */
  onSave: (input: McpServerInput) => Promise<string | null>;
  onClose: () => void;
}

const fieldClass =
  'w-full rounded-lg border border-cyber-border bg-cyber-input px-3 py-2 text-sm text-cyber-text placeholder:text-cyber-text-muted focus:border-cyber-accent focus:outline-none';

function Field({ label, hint, children }: { label: string; hint?: string; children: React.ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1 block text-sm text-cyber-text-secondary">{label}</span>
      {children}
      {hint && <span className="mt-1 block text-xs text-cyber-text-muted">{hint}</span>}
    </label>
  );
}

export function McpServerDialog({ editing, onSave, onClose }: McpServerDialogProps) {
  const [form, setForm] = useState<McpForm>(editing ? formOf(editing) : emptyForm);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const set = (patch: Partial<McpForm>) => setForm((current) => ({ ...current, ...patch }));

  const save = async () => {
    const input = inputOf(form, editing?.tools ?? [], editing ?? undefined);
    if (typeof input === 'string') return setError(input);
    setSaving(true);
    const failure = await onSave(input);
    setSaving(false);
    setError(failure);
  };

  const title = editing ? `编辑 MCP 服务 ${editing.name}` : '添加 MCP 服务';
  return (
    <Modal
      open
      onClose={onClose}
      closable={!saving}
      testId="mcp-server-dialog"
      layerClass="z-[9998] bg-black/60 backdrop-blur-sm"
      boxClass="max-h-[90vh] w-[520px] max-w-[92vw] overflow-y-auto rounded-xl"
    >
      <ModalHeader title={title} onClose={onClose} />
      <form
        className="space-y-4 px-5 py-4"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <Field label="名称" hint="英文字母、数字、- 和 _，写进各工具配置时就用这个名字。">
          <input
            autoFocus
            className={fieldClass}
            value={form.name}
            onChange={(e) => set({ name: e.target.value })}
            placeholder="filesystem"
          />
        </Field>
        <div>
          <span className="mb-1 block text-sm text-cyber-text-secondary">连接方式</span>
          <SegmentedSwitch
            segments={transportSegments}
            value={form.transport}
            label="连接方式"
            onChange={(transport) => set({ transport })}
            textSize="text-sm"
          />
        </div>
        {form.transport === 'stdio' ? (
          <>
            <Field label="启动命令">
              <input
                className={fieldClass}
                value={form.command}
                onChange={(e) => set({ command: e.target.value })}
                placeholder="npx"
              />
            </Field>
            <Field label="命令参数" hint="每行一个参数。">
              <textarea
                rows={3}
                className={`${fieldClass} font-mono`}
                value={form.args}
                onChange={(e) => set({ args: e.target.value })}
                placeholder={'-y\n@modelcontextprotocol/server-filesystem\n/home/me/docs'}
              />
            </Field>
            <Field label="环境变量" hint="每行一个「名称=值」。已保存的值只显示末四位，不改就保留原值。">
              <textarea
                rows={2}
                className={`${fieldClass} font-mono`}
                value={form.env}
                onChange={(e) => set({ env: e.target.value })}
                placeholder="API_KEY=sk-..."
              />
            </Field>
          </>
        ) : (
          <>
            <Field label="服务地址">
              <input
                className={`${fieldClass} font-mono`}
                value={form.url}
                onChange={(e) => set({ url: e.target.value })}
                placeholder={form.transport === 'sse' ? 'https://example.com/sse' : 'https://example.com/mcp'}
              />
            </Field>
            <Field label="请求头" hint="每行一个「名称: 值」。已保存的值只显示末四位，不改就保留原值。">
              <textarea
                rows={2}
                className={`${fieldClass} font-mono`}
                value={form.headers}
                onChange={(e) => set({ headers: e.target.value })}
                placeholder="Authorization: Bearer ..."
              />
            </Field>
          </>
        )}
        {error && (
          <p role="alert" className="text-sm text-alert-red">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg border border-cyber-border px-4 py-2 text-sm text-cyber-text hover:bg-cyber-elevated"
          >
            取消
          </button>
          <button
            type="submit"
            disabled={saving}
            className="rounded-lg bg-cyber-accent px-4 py-2 text-sm font-semibold text-white hover:bg-cyber-accent-secondary disabled:opacity-50"
          >
            {saving ? '保存中…' : '保存'}
          </button>
        </div>
      </form>
    </Modal>
  );
}
