import { ExternalLink, Lock, Zap } from 'lucide-react';
import { SegmentedSwitch } from '../components/SegmentedSwitch';
import { Spinner } from '../components/Spinner';
import { useTools } from '../state/ToolsProvider';
import { useFoundKey } from './useFoundKey';

const label = 'mb-1.5 block text-[12px] text-cyber-text-secondary';
const input =
  'w-full rounded-lg border border-cyber-border bg-cyber-input px-3 py-2 text-[13px] text-cyber-text placeholder:text-cyber-text-muted focus:border-cyber-accent/60';

const routeSegments = [
  { value: 'relay', label: '澄岚中转' },
  { value: 'official', label: '官方接口' },
] as const;

function RouteSwitch() {
  const { route, setRoute } = useTools();
  return (
    <div>
      <span className={label}>接入线路</span>
      <SegmentedSwitch label="接入线路" segments={routeSegments} value={route} onChange={setRoute} textSize="text-[13px]" />
    </div>
  );
}

/** The masked form the core gives a key: "****" and its last four characters. */
export function maskedKey(key: string): string {
  const chars = Array.from(key);
  return chars.length > 4 ? '****' + chars.slice(-4).join('') : '****';
}

/** A key the tool's files already hold, masked, offered for this route when the field holds another. */
function FoundKeyRow({ toolId }: { toolId: string | null }) {
  const { route, apiKey } = useTools();
  const { found, keep } = useFoundKey(toolId);
  if (!found || (found.route !== '' && found.route !== route) || maskedKey(apiKey.trim()) === found.masked) return null;
  return (
    <div className="mt-1.5 flex items-center gap-2 rounded-lg bg-cyber-input px-3 py-1.5" data-testid="found-key">
      <span className="min-w-0 flex-1 truncate text-[12px] text-cyber-text-secondary">
        工具配置里已有密钥 <span className="font-mono text-cyber-text">{found.masked}</span>
      </span>
      <button
        type="button"
        onClick={() => void keep()}
        className="shrink-0 rounded-md border border-cyber-border px-2 py-0.5 text-[12px] font-semibold text-cyber-text hover:bg-cyber-elevated"
      >
        使用此密钥
      </button>
    </div>
  );
}

function KeyField() {
  const { route, apiKey, setApiKey, openWebsite, appSettings, selectedTool } = useTools();
  const website = appSettings?.relayWebsite;
  return (
    <div>
      <label className={label} htmlFor="tool-api-key">
        {route === 'official' ? '官方密钥' : '澄岚密钥（本工具单独保存）'}
      </label>
      <input
        id="tool-api-key"
        type="password"
        value={apiKey}
        onChange={(event) => setApiKey(event.target.value)}
        placeholder="粘贴你的密钥"
        spellCheck={false}
        autoComplete="off"
        className={input}
      />
      <FoundKeyRow toolId={selectedTool} />
      {route === 'relay' && website && (
        <button
          type="button"
          title="打开澄岚官网注册并创建密钥"
          onClick={() => void openWebsite(website)}
          className="mt-1.5 flex items-center gap-1 text-[12px] text-cyber-accent hover:underline"
        >
          <ExternalLink size={12} />
          还没有密钥？点此前往澄岚官网获取
        </button>
      )}
    </div>
  );
}

function RelayModelField() {
  const { selectedModel, setSelectedModel, activeModelChoices, testing, testConnection } = useTools();
  return (
    <div>
      <label className={label} htmlFor="tool-model">
        模型（可自行输入）
      </label>
      <div className="flex gap-2">
        <input
          id="tool-model"
          value={selectedModel}
          onChange={(event) => setSelectedModel(event.target.value)}
          placeholder="输入模型名，如 claude-sonnet-4-6"
          spellCheck={false}
          autoComplete="off"
          className={`${input} font-mono`}
        />
        <button
          type="button"
          disabled={testing}
          onClick={() => void testConnection()}
          className="flex shrink-0 items-center gap-1 rounded-lg border border-cyber-border px-3 text-[13px] text-cyber-text hover:bg-cyber-elevated disabled:opacity-50"
        >
          {testing ? <Spinner size={13} /> : <Zap size={13} />}
          测试
        </button>
      </div>
      {activeModelChoices.length > 0 && (
        <div className="mt-2 flex flex-wrap gap-1.5">
          {activeModelChoices.map((model) => (
            <button
              key={model}
              type="button"
              onClick={() => setSelectedModel(model)}
              className={`rounded-[7px] border px-2 py-0.5 font-mono text-[11.5px] transition-colors ${
                model === selectedModel
                  ? 'border-cyber-accent bg-cyber-accent/10 text-cyber-accent-text'
                  : 'border-cyber-border text-cyber-text-secondary hover:text-cyber-text'
              }`}
            >
              {model}
            </button>
          ))}
        </div>
      )}
      <p className="mt-2 text-[12px] text-cyber-text-muted">
        可填中转支持的任意模型名；填好后点「测试」确认密钥和模型可用。
      </p>
    </div>
  );
}

function OfficialModelList() {
  const { selectedModel, setSelectedModel, activeModelChoices } = useTools();
  return (
    <div>
      <span className={label} id="official-models">
        选择模型
      </span>
      <div className="space-y-1.5" role="radiogroup" aria-labelledby="official-models">
        {activeModelChoices.map((model) => {
          const chosen = model === selectedModel;
          return (
            <button
              key={model}
              type="button"
              role="radio"
              aria-checked={chosen}
              onClick={() => setSelectedModel(model)}
              className={`flex w-full items-center gap-2.5 rounded-lg border px-3 py-2 text-left ${
                chosen
                  ? 'border-cyber-accent bg-cyber-accent/5'
                  : 'border-cyber-border hover:bg-cyber-elevated/50'
              }`}
            >
              <span
                className={`flex h-3.5 w-3.5 shrink-0 items-center justify-center rounded-full border ${
                  chosen ? 'border-cyber-accent' : 'border-cyber-text-muted'
                }`}
              >
                {chosen && <span className="h-1.5 w-1.5 rounded-full bg-cyber-accent" />}
              </span>
              <span className="font-mono text-[13px] text-cyber-text">{model}</span>
            </button>
          );
        })}
      </div>
      <p className="mt-2 text-[12px] text-cyber-text-muted">
        官方模型名为参考值，如提示不可用请按你的账号支持的型号调整。
      </p>
    </div>
  );
}

/** Route, key and model of a tool whose configuration the program writes. */
export function ProfileFields() {
  const { route, officialAvailable, selectedDefinition, appSettings, unapplied } = useTools();
  const official = route === 'official' ? selectedDefinition?.official : undefined;
  const officialBaseUrl = official && appSettings ? appSettings.officialBaseUrls[official.api] : '';
  return (
    <>
      {unapplied && (
        <p className="rounded-lg border border-cyber-warning/40 bg-cyber-warning/10 px-3 py-1.5 text-[12px] text-cyber-text" data-testid="unapplied">
          线路或模型已改动、尚未写入：点「仅修改配置」或「启动工具」后生效。
        </p>
      )}
      {officialAvailable && <RouteSwitch />}
      {official && (
        <div
          className="flex items-center gap-2 rounded-lg bg-cyber-input px-3 py-2"
          data-testid="official-base-url"
        >
          <Lock size={13} className="shrink-0 text-cyber-accent" />
          <span className="truncate font-mono text-[12px] text-cyber-text-secondary">{officialBaseUrl}</span>
        </div>
      )}
      <KeyField />
      {route === 'official' ? <OfficialModelList /> : <RelayModelField />}
    </>
  );
}
