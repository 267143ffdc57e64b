import { useState } from 'react';
import { CircleCheck, Download, RotateCcw, ShieldCheck, TriangleAlert } from 'lucide-react';
import { check_environments, install_environment } from '../lib/commands';
import { failureText } from '../lib/failure';
import type { EnvStatus } from '../lib/types';
import { Spinner } from '../components/Spinner';
import { HistorySection } from '../panels/HistorySection';
import { envGlyph } from './envGlyphs';

const envIntro =
  '部分工具安装时需要 Node、Python 等运行环境。点「检测」查看本机装了哪些，缺的一键补上即可。 检测仅供参考——个别装在冷门位置的可能识别不到，但不影响直接使用工具。';

interface ActionResult {
  ok: boolean;
  msg: string;
}

function EnvAction({ env, busy, onStart }: { env: EnvStatus; busy: boolean; onStart: () => void }) {
  const icon = busy ? <Spinner size={13} /> : <Download size={13} />;
  if (env.installed && env.outdated) {
    return (
      <button
        type="button"
        disabled={busy}
        onClick={onStart}
        className="flex shrink-0 items-center gap-1 rounded-lg border border-alert-amber/40 px-2.5 py-1 text-xs text-alert-amber hover:bg-alert-amber/10 disabled:opacity-60"
      >
        {icon}
        升级
      </button>
    );
  }
  if (env.installed) return <span className="shrink-0 text-xs font-semibold text-cyber-accent">已就绪</span>;
  if (env.canInstall) {
    return (
      <button
        type="button"
        disabled={busy}
        onClick={onStart}
        className="flex shrink-0 items-center gap-1 rounded-lg border border-cyber-border px-2.5 py-1 text-xs text-cyber-text hover:bg-cyber-elevated disabled:opacity-60"
      >
        {icon}
        安装
      </button>
    );
  }
  // What is true here: a runtime of another system is not needed; any other has no installer of ours.
  return (
    <span className="shrink-0 text-xs text-cyber-text-muted">{env.neededHere ? '需手动安装' : '本系统不需要'}</span>
  );
}

function EnvCard({ env }: { env: EnvStatus }) {
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<ActionResult | null>(null);
  // The installer opens in its own terminal window; the card says whether it did, under the button.
  const start = async () => {
    setBusy(true);
    try {
      await install_environment(env.id);
      setResult({ ok: true, msg: '安装窗口已打开，装好后点「重新检测」' });
    } catch (error) {
      setResult({ ok: false, msg: failureText(env.installed ? '启动升级失败' : '启动安装失败', error) });
    } finally {
      setBusy(false);
    }
  };
  const glyph = envGlyph(env.id, env.name);
  const detail = env.installed
    ? (env.version || '已安装') + (env.outdated ? `（过旧，需升级到 ${env.leastVersion ?? '新版'}+）` : '')
    : env.note || '未安装';
  return (
    <div
      className="flex flex-wrap items-center gap-3 rounded-[14px] border border-cyber-border bg-cyber-surface p-4 shadow-cyber-card"
      data-testid={`env-card-${env.id}`}
    >
      <div
        className="flex h-11 w-11 shrink-0 items-center justify-center rounded-xl text-[13px] font-bold text-white"
        style={{ backgroundColor: glyph.colour }}
      >
        {glyph.glyph}
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5">
          <span className="text-[14px] font-bold text-cyber-text">{env.name}</span>
          {env.installed && env.outdated && <TriangleAlert size={14} className="text-alert-amber" />}
          {env.installed && !env.outdated && <CircleCheck size={14} className="text-cyber-accent" />}
        </div>
        {/* The outdated warning wraps rather than losing its minimum version. */}
        <div
          data-testid="env-detail"
          className={`font-mono text-[11.5px] ${
            env.installed && env.outdated ? 'break-words text-alert-amber' : 'truncate text-cyber-text-muted'
          }`}
        >
          {detail}
        </div>
      </div>
      <EnvAction env={env} busy={busy} onStart={() => void start()} />
      {result && (
        <p
          role={result.ok ? 'status' : 'alert'}
          data-testid="env-result"
          className={`basis-full break-words text-[12px] font-semibold ${result.ok ? 'text-cyber-accent' : 'text-cyber-error'}`}
        >
          {result.msg}
        </p>
      )}
    </div>
  );
}

export function EnvironmentPage() {
  const [envs, setEnvs] = useState<EnvStatus[]>([]);
  const [detecting, setDetecting] = useState(false);
  const [detected, setDetected] = useState(false);
  const [failure, setFailure] = useState('');

  const detect = async () => {
    setDetecting(true);
    setFailure('');
    try {
      setEnvs(await check_environments());
      setDetected(true);
    } catch (error) {
      // What the page showed stays, with the reason above it.
      setFailure(failureText('检测失败', error));
    } finally {
      setDetecting(false);
    }
  };

  return (
    <div className="space-y-5 pb-4">
      <div className="flex items-center gap-4 rounded-[14px] border border-cyber-border bg-cyber-surface p-5 shadow-cyber-card">
        <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-cyber-accent/10">
          <ShieldCheck size={20} className="text-cyber-accent" />
        </div>
        <div className="min-w-0 flex-1">
          <div className="text-[15px] font-bold text-cyber-text">运行环境</div>
          <p className="text-[13px] text-cyber-text-secondary">{envIntro}</p>
        </div>
        <button
          type="button"
          onClick={() => void detect()}
          disabled={detecting}
          className="flex shrink-0 items-center gap-1.5 rounded-lg bg-cyber-accent px-4 py-2 text-sm font-semibold text-cyber-on-accent hover:bg-cyber-accent-secondary disabled:opacity-50"
        >
          {detecting ? <Spinner size={14} /> : <RotateCcw size={14} />}
          {detected ? '重新检测' : '检测'}
        </button>
      </div>
      {failure && (
        <p role="alert" className="text-[13px] font-semibold text-cyber-error">
          {failure}
        </p>
      )}
      {!detecting && !detected ? (
        <div className="rounded-[14px] border border-dashed border-cyber-border bg-cyber-surface/40 py-10 text-center text-sm text-cyber-text-muted">
          点右上角「检测」查看本机运行环境
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
          {detecting && envs.length === 0 ? (
            <div className="col-span-full py-6 text-center text-sm text-cyber-text-muted">检测中…</div>
          ) : (
            envs.map((env) => <EnvCard key={env.id} env={env} />)
          )}
        </div>
      )}
      {/* The doctor's edits of start-up files belong to no tool: they are listed here. */}
      <div className="rounded-[14px] border border-cyber-border bg-cyber-surface p-4 shadow-cyber-card">
        <HistorySection toolId="" />
      </div>
    </div>
  );
}
