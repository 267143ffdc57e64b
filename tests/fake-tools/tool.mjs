// A stand-in for a real AI coding tool, for tests: `node tool.mjs TOOL_ID ARGS...`. It reads the files
// Orvane wrote where, and the way, the real tool reads them, sends the prompt to the base URL it found in
// the request style of that tool, and prints the reply or the kind of error the real tool prints.
// It connects only to loopback addresses: a call to any other host fails as it would without a network.
//
// A failed request is retried the way the real tool retries it, unless the setting that turns the real
// tool's retries off is given where the real tool reads it; meanwhile it prints what the real tool prints.
//
// FAKE_TOOL_MODE changes its behaviour:
//   newer      a newer version that reads a different setting than the one Orvane writes
//   leaky      prints the key it read on standard error before the call, in a header and bare
//   echo       prints the prompt and ends with status 0, without calling anyone
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { join } from 'node:path';

const [toolId, ...args] = process.argv.slice(2);
const mode = process.env.FAKE_TOOL_MODE ?? '';
const home = homedir();

function read(relative) {
  try {
    return readFileSync(join(home, relative), 'utf8');
  } catch {
    return null;
  }
}
function json(relative) {
  const text = read(relative);
  return text === null ? {} : JSON.parse(text);
}
function envFile(relative) {
  const values = {};
  for (const line of (read(relative) ?? '').split('\n')) {
    const m = /^\s*([A-Za-z_][A-Za-z0-9_]*)=(.*)$/.exec(line);
    if (m) values[m[1]] = m[2].trim();
  }
  return values;
}
// A TOML document as nested objects: tables, dotted keys, inline tables, arrays, strings, numbers and
// booleans (what the tools' configuration files use).
function toml(relative) {
  const root = {};
  const text = read(relative) ?? '';
  let at = 0;
  const space = () => {
    while (at < text.length && (text[at] === ' ' || text[at] === '\t')) at += 1;
  };
  const key = () => {
    space();
    const parts = [];
    for (;;) {
      if (text[at] === '"') parts.push(string());
      else {
        const m = /^[A-Za-z0-9_-]+/.exec(text.slice(at));
        parts.push(m[0]);
        at += m[0].length;
      }
      space();
      if (text[at] !== '.') return parts;
      at += 1;
      space();
    }
  };
  const string = () => {
    const m = /^"((?:[^"\\]|\\.)*)"/.exec(text.slice(at));
    at += m[0].length;
    return JSON.parse(`"${m[1]}"`);
  };
  const value = () => {
    space();
    if (text[at] === '"') return string();
    if (text[at] === '{') {
      at += 1;
      const table = {};
      for (space(); text[at] !== '}'; space()) {
        assign(table, key());
        space();
        if (text[at] === ',') at += 1;
        space();
      }
      at += 1;
      return table;
    }
    if (text[at] === '[') {
      at += 1;
      const list = [];
      for (; ; ) {
        while (/\s|,/.test(text[at])) at += 1;
        if (text[at] === ']') break;
        list.push(value());
      }
      at += 1;
      return list;
    }
    const m = /^[^\s,}\]#]+/.exec(text.slice(at));
    at += m[0].length;
    return m[0] === 'true' ? true : m[0] === 'false' ? false : Number(m[0]);
  };
  const assign = (table, path) => {
    space();
    at += 1; // '='
    let target = table;
    for (const part of path.slice(0, -1)) target = target[part] ??= {};
    target[path.at(-1)] = value();
  };
  let current = root;
  while (at < text.length) {
    space();
    if (text[at] === '\n' || text[at] === '\r') at += 1;
    else if (text[at] === '#') at = text.indexOf('\n', at) === -1 ? text.length : text.indexOf('\n', at);
    else if (text[at] === '[') {
      at += 1;
      current = root;
      for (const part of key()) current = current[part] ??= {};
      at = text.indexOf('\n', at) === -1 ? text.length : text.indexOf('\n', at);
    } else assign(current, key());
  }
  return root;
}
function yamlValues(relative) {
  const values = {};
  for (const line of (read(relative) ?? '').split('\n')) {
    const m = /^([A-Za-z0-9_-]+):\s*(.*)$/.exec(line);
    if (m) values[m[1]] = m[2].trim().replace(/^["']|["']$/g, '');
  }
  return values;
}
// Hermes Agent's config.yaml in the two-level form this stand-in writes itself.
function hermesConfig() {
  const config = {};
  let section = null;
  for (const line of (read('.hermes/config.yaml') ?? '').split('\n')) {
    const top = /^([A-Za-z0-9_]+):\s*$/.exec(line);
    const inner = /^  ([A-Za-z0-9_]+):\s*(.*)$/.exec(line);
    if (top) section = config[top[1]] = {};
    else if (inner && section) section[inner[1]] = JSON.parse(inner[2]);
  }
  return config;
}
function hermesConfigSet(name, value) {
  mkdirSync(join(home, '.hermes'), { recursive: true });
  if (/^[A-Z0-9_]+$/.test(name)) {
    const env = { ...envFile('.hermes/.env'), [name]: value };
    writeFileSync(join(home, '.hermes/.env'), Object.entries(env).map(([k, v]) => `${k}=${v}\n`).join(''));
    return;
  }
  const config = hermesConfig();
  const [section, key] = name.split('.');
  (config[section] ??= {})[key] = value;
  const text = Object.entries(config)
    .map(([s, values]) => `${s}:\n` + Object.entries(values).map(([k, v]) => `  ${k}: ${JSON.stringify(v)}\n`).join(''))
    .join('');
  writeFileSync(join(home, '.hermes/config.yaml'), text);
}
// The first entry of a top-level YAML list of mappings ("models:" then "  - name: …" lines), as flat text.
function yamlFirstListEntry(relative, list) {
  const entry = {};
  let inList = false;
  let items = 0;
  for (const line of (read(relative) ?? '').split('\n')) {
    if (/^\S/.test(line)) inList = line.startsWith(`${list}:`);
    if (!inList) continue;
    const m = /^\s*(-\s+)?([A-Za-z0-9_-]+):\s*(.*)$/.exec(line);
    if (!m) continue;
    if (m[1]) items += 1;
    if (items === 1) entry[m[2]] = m[3].trim().replace(/^["']|["']$/g, '');
  }
  return entry;
}
// The request of a provider by the protocol it names: Anthropic Messages (base without /v1), OpenAI
// Responses or Chat Completions.
function byProtocol(protocol, base, key, model) {
  if (protocol === 'anthropic') return { url: `${base}/v1/messages`, key, model, style: 'anthropic' };
  if (protocol === 'responses') return { url: `${base}/responses`, key, model, style: 'responses' };
  return { url: `${base}/chat/completions`, key, model, style: 'chat' };
}
function fail(message) {
  process.stderr.write(message + '\n');
  process.exit(1);
}

const promptFlag = ['-p', '--message', '-m', '-q'].find((flag) => args.includes(flag));
const prompt = (promptFlag ? args[args.indexOf(promptFlag) + 1] : args.at(-1)) ?? '';
const DEFAULT_OPENAI = 'https://api.openai.com/v1';

// What each tool would call: { url, key, model, style }.
const readers = {
  claude() {
    const settings = json('.claude/settings.json');
    const env = { ...(settings.env ?? {}), ...process.env };
    const key = env.ANTHROPIC_AUTH_TOKEN ?? env.ANTHROPIC_API_KEY;
    if (!key) fail('Not logged in · Please run /login');
    const base = env.ANTHROPIC_BASE_URL ?? 'https://api.anthropic.com';
    return { url: `${base}/v1/messages`, key, model: settings.model ?? env.ANTHROPIC_MODEL, style: 'anthropic' };
  },
  codex() {
    const top = toml('.codex/config.toml');
    const auth = json('.codex/auth.json');
    // The newer version reads the base URL from the top level only.
    const provider = mode === 'newer' ? {} : (top.model_providers?.[top.model_provider] ?? {});
    const base = provider.base_url ?? top.openai_base_url ?? DEFAULT_OPENAI;
    return { url: `${base}/responses`, key: auth.OPENAI_API_KEY, model: top.model, style: 'responses' };
  },
  gemini() {
    const settings = json('.gemini/settings.json');
    const selected = mode === 'newer' ? settings.security?.auth?.type : settings.security?.auth?.selectedType;
    const trusted = args.includes('--skip-trust');
    const env = { ...(trusted ? envFile('.gemini/.env') : {}), ...process.env };
    if (selected !== 'gemini-api-key' || !env.GEMINI_API_KEY)
      fail('Please set an Auth method in your settings.json or specify GEMINI_API_KEY before running in non-interactive mode.');
    const base = env.GOOGLE_GEMINI_BASE_URL ?? 'https://generativelanguage.googleapis.com';
    const model = settings.model?.name ?? 'gemini-2.5-pro';
    return { url: `${base}/v1beta/models/${model}:generateContent`, key: env.GEMINI_API_KEY, model, style: 'gemini' };
  },
  qwencode() {
    const settings = json('.qwen/settings.json');
    const env = { ...envFile('.qwen/.env'), ...(settings.env ?? {}), ...process.env };
    if (settings.security?.auth?.selectedType !== 'openai') fail('Please run qwen auth to sign in.');
    const base = env.OPENAI_BASE_URL ?? DEFAULT_OPENAI;
    return { url: `${base}/chat/completions`, key: env.OPENAI_API_KEY, model: env.OPENAI_MODEL, style: 'chat' };
  },
  opencode() {
    const config = json('.config/opencode/opencode.json');
    const [providerId, model] = String(config.model ?? '').split('/');
    const options = config.provider?.[providerId]?.options ?? {};
    return { url: `${options.baseURL ?? DEFAULT_OPENAI}/chat/completions`, key: options.apiKey, model, style: 'chat' };
  },
  openclaw() {
    const config = json('.openclaw/openclaw.json');
    const [providerId, model] = String(config.agents?.defaults?.model?.primary ?? '').split('/');
    const provider = config.models?.providers?.[providerId] ?? {};
    return { url: `${provider.baseUrl ?? DEFAULT_OPENAI}/chat/completions`, key: provider.apiKey, model, style: 'chat' };
  },
  codebuddy() {
    const first = json('.codebuddy/models.json').models?.[0] ?? {};
    return { url: first.url, key: first.apiKey, model: first.id, style: 'chat' };
  },
  zeroclaw() {
    const config = toml('.zeroclaw/config.toml');
    const provider = config.providers?.models?.[config.default_model] ?? {};
    return { url: `${provider.base_url}/chat/completions`, key: provider.api_key, model: provider.model, style: 'chat' };
  },
  picoclaw() {
    const config = json('.picoclaw/config.json');
    const entry = (config.model_list ?? []).find((m) => m.model_name === config.agents?.defaults?.model_name) ?? {};
    return { url: `${entry.api_base}/chat/completions`, key: entry.api_keys?.[0], model: entry.model, style: 'chat' };
  },
  nanobot() {
    const config = json('.nanobot/config.json');
    const provider = config.providers?.[config.agents?.defaults?.provider] ?? {};
    return { url: `${provider.apiBase}/chat/completions`, key: provider.apiKey, model: config.agents?.defaults?.model, style: 'chat' };
  },
  // Hermes keeps what `hermes config set` was given: dotted names in config.yaml, upper-case ones in .env.
  hermes() {
    const config = hermesConfig();
    const env = envFile('.hermes/.env');
    return { url: `${config.model?.base_url}/chat/completions`, key: env.OPENAI_API_KEY, model: config.model?.default, style: 'chat' };
  },
  aider() {
    const options = yamlValues('.aider.conf.yml');
    const model = String(options.model ?? '').replace(/^openai\//, '');
    return { url: `${options['openai-api-base']}/chat/completions`, key: options['openai-api-key'], model, style: 'chat' };
  },
  kimicode() {
    const config = toml('.kimi-code/config.toml');
    const alias = config.default_model;
    const entry = config.models?.[alias] ?? {};
    if (!(entry.max_context_size > 0)) fail(`Model "${alias}" must define a positive max_context_size in config.toml.`);
    const provider = config.providers?.[entry.provider] ?? {};
    const protocol = { anthropic: 'anthropic', openai_responses: 'responses' }[provider.type] ?? 'chat';
    return byProtocol(protocol, provider.base_url, provider.api_key, entry.model);
  },
  copilot() {
    const { providers = [], models = [] } = json('.copilot/providers.json');
    const [name, model] = String(json('.copilot/settings.json').model ?? '').split('/');
    const provider = providers.find((p) => p.name === name);
    if (!provider || !models.some((m) => m.provider === name && m.id === model)) fail('Error: No authentication information found. Run copilot login.');
    const protocol = provider.type === 'anthropic' ? 'anthropic' : provider.wireApi === 'responses' ? 'responses' : 'chat';
    return byProtocol(protocol, provider.baseUrl, provider.apiKey, model);
  },
  kilo() {
    const config = { ...json('.config/kilo/config.json'), ...json('.config/kilo/kilo.json'), ...json('.config/kilo/opencode.json') };
    const [providerId, model] = String(config.model ?? '').split('/');
    const options = config.provider?.[providerId]?.options ?? {};
    return { url: `${options.baseURL ?? DEFAULT_OPENAI}/chat/completions`, key: options.apiKey, model, style: 'chat' };
  },
  piagent() {
    const settings = json('.pi/agent/settings.json');
    const provider = json('.pi/agent/models.json').providers?.[settings.defaultProvider];
    if (!provider) fail('No API key found for the selected model. Use /login or set an API key.');
    const raw = String(provider.apiKey ?? '');
    if (raw.startsWith('!')) fail('apiKey runs a command');
    const key = raw.replace(/\$(\$|!)/g, '$1');
    const protocol = { 'anthropic-messages': 'anthropic', 'openai-responses': 'responses' }[provider.api] ?? 'chat';
    return byProtocol(protocol, provider.baseUrl, key, settings.defaultModel);
  },
  cline() {
    const config = json('.cline/data/settings/providers.json');
    const entry = config.providers?.[config.lastUsedProvider];
    // An entry without updatedAt is dropped without a word: the tool then has no provider.
    if (!entry?.updatedAt) fail('Not authenticated. Run cline auth to sign in.');
    const { baseUrl, apiKey, model } = entry.settings ?? {};
    return { url: `${baseUrl}/chat/completions`, key: apiKey, model, style: 'chat' };
  },
  continuecli() {
    const model = yamlFirstListEntry('.continue/config.yaml', 'models');
    if (!model.apiBase) fail('Not logged in. Run cn login to use Continue Hub models.');
    const protocol = /^(gpt-5|o\d)/.test(model.model) ? 'responses' : 'chat';
    return byProtocol(protocol, model.apiBase, model.apiKey, model.model);
  },
  droid() {
    const settings = json('.factory/settings.json');
    const wanted = settings.sessionDefaultSettings?.model ?? '';
    const seen = {};
    const entry = (settings.customModels ?? []).find((m) => {
      const name = String(m.displayName ?? '').trim().replace(/\s+/g, '-');
      const index = (seen[name] = (seen[name] ?? -1) + 1);
      return wanted === `custom:${name}-${index}`;
    });
    if (!entry) fail('Authentication required: please log in to Factory.');
    const protocol = { anthropic: 'anthropic', openai: 'responses' }[entry.provider] ?? 'chat';
    return byProtocol(protocol, entry.baseUrl, entry.apiKey, entry.model);
  },
  // Custom models or not, nothing is sent until the user has signed in to Qoder.
  qodercli() {
    fail('Not logged in · Please run /login');
  },
};

function request({ url, key, model, style }) {
  const headers = { 'content-type': 'application/json' };
  const message = [{ role: 'user', content: prompt }];
  if (style === 'anthropic') headers.authorization = `Bearer ${key}`;
  else if (style === 'gemini') headers['x-goog-api-key'] = key;
  else headers.authorization = `Bearer ${key}`;
  const body =
    style === 'gemini'
      ? { contents: [{ role: 'user', parts: [{ text: prompt }] }] }
      : style === 'responses'
        ? { model, input: prompt, stream: false }
        : { model, messages: message, max_tokens: 64 };
  return { headers, body: JSON.stringify(body) };
}

function replyText(style, answer) {
  if (style === 'anthropic') return answer.content?.map((c) => c.text).join('') ?? '';
  if (style === 'gemini') return answer.candidates?.[0]?.content?.parts?.map((p) => p.text).join('') ?? '';
  if (style === 'responses')
    return answer.output?.flatMap((o) => o.content ?? []).map((c) => c.text).join('') ?? '';
  return answer.choices?.[0]?.message?.content ?? '';
}

const after = (flag) => (args.includes(flag) ? args[args.indexOf(flag) + 1] : undefined);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const RETRY_MS = 50;

// How many requests each tool makes for one failing call, and what it prints or logs after each failure:
// onFailure(attempt, failure) where failure is { status, text } or { error }.
const retries = {
  claude: () => ({ attempts: process.env.CLAUDE_CODE_MAX_RETRIES === '0' ? 1 : 11 }),
  codex: () => {
    const provider = toml('.codex/config.toml').model_provider;
    const off = args.includes(`model_providers.${provider}.request_max_retries=0`);
    return {
      attempts: off ? 1 : 6,
      onFailure: (attempt, _, last) => last || process.stderr.write(`ERROR: Reconnecting... ${attempt}/5\n`),
    };
  },
  gemini: () => {
    // The working folder's settings count in a trusted folder only.
    let workspace = {};
    if (process.env.GEMINI_CLI_TRUST_WORKSPACE === 'true')
      try {
        workspace = JSON.parse(readFileSync(join(process.cwd(), '.gemini', 'settings.json'), 'utf8'));
      } catch {
        // no settings of the working folder
      }
    return { attempts: workspace.general?.maxAttempts ?? 10 };
  },
  qwencode: () => {
    // The client retries each call maxRetries times; the stream retries the call 7 times, silently. Each
    // failed call goes to the request log.
    let system = {};
    try {
      system = JSON.parse(readFileSync(process.env.QWEN_CODE_SYSTEM_SETTINGS_PATH, 'utf8'));
    } catch {
      // no system settings
    }
    const perCall = 1 + (system.model?.generationConfig?.maxRetries ?? 2);
    const logDir = args.includes('--openai-logging') ? after('--openai-logging-dir') : undefined;
    return {
      attempts: 7 * perCall,
      onFailure: (attempt, failure) => {
        if (!logDir || attempt % perCall !== 0) return;
        mkdirSync(logDir, { recursive: true });
        const message = failure.error ?? `${failure.status} ${messageOf(failure.text)}`;
        writeFileSync(join(logDir, `openai-${attempt}.json`), JSON.stringify({ request: { prompt }, error: { message } }));
      },
    };
  },
  // No retry setting: retries until stopped; its error log names each failure.
  opencode: () => ({
    attempts: Infinity,
    onFailure: (_, failure) =>
      args.includes('--print-logs') &&
      process.stderr.write(
        `level=ERROR message="stream error" providerID=ov error.error="AI_APICallError: ${failure.error ?? messageOf(failure.text)}"\n`,
      ),
  }),
  // Its transport log names the status of each failed answer.
  openclaw: () => ({
    attempts: 10,
    onFailure: (_, failure) =>
      failure.status && console.log(`[provider-transport-fetch] [model-fetch] response provider=ov status=${failure.status}`),
  }),
};

function messageOf(text) {
  try {
    const answer = JSON.parse(text);
    return answer.error?.message ?? text;
  } catch {
    return text;
  }
}

async function attempt(call) {
  const { headers, body } = request(call);
  try {
    const response = await fetch(call.url, { method: 'POST', headers, body });
    return { status: response.status, text: await response.text() };
  } catch (error) {
    return { error: `${error.message}: ${error.cause?.code ?? error.cause?.message ?? ''} (${call.url})` };
  }
}

async function main() {
  if (args.includes('--version')) {
    console.log('1.0.0');
    return;
  }
  if (toolId === 'hermes' && args[0] === 'config' && args[1] === 'set') {
    const [name, value] = args.slice(args.indexOf('--') + 1);
    hermesConfigSet(name, value);
    return;
  }
  if (mode === 'echo') {
    console.log(prompt);
    return;
  }
  const reader = readers[toolId];
  if (!reader) fail(`unknown tool ${toolId}`);
  const call = reader();
  if (mode === 'leaky') process.stderr.write(`debug: Authorization: Bearer ${call.key}\ndebug: using ${call.key}\n`);
  const host = new URL(call.url).hostname;
  if (host !== '127.0.0.1' && host !== 'localhost')
    fail(`Error: request to ${call.url} failed, reason: getaddrinfo ENOTFOUND ${host}`);
  const policy = (retries[toolId] ?? (() => ({ attempts: 1 })))();
  let result;
  for (let n = 1; n <= policy.attempts; n += 1) {
    result = await attempt(call);
    if (result.status === 200) break;
    policy.onFailure?.(n, result, n === policy.attempts);
    if (n < policy.attempts) await sleep(RETRY_MS);
  }
  if (result.error) fail(`Error: ${result.error}`);
  if (result.status !== 200) fail(`API Error: ${result.status} ${result.text}`);
  console.log(replyText(call.style, JSON.parse(result.text)));
}

await main();
