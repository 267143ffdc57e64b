// The interface's own table of the managed tools: what the native status does
// not carry (descriptions, static model lists, official endpoints, marks,
// websites and tutorials of the tools whose configuration we cannot write).
import type { OfficialApi, ToolCategory } from '../lib/types';

// The Open VSX registry, named in the editors' tutorials.
const openVsxHome = 'https://open-vsx.org/';
const openVsxContinue = 'https://open-vsx.org/extension/Continue/continue';

// The base URL of `api` is a build setting of the core (AppSettings.officialBaseUrls).
export interface OfficialEndpoint {
  api: OfficialApi;
  models: string[];
}

export interface Tutorial {
  steps: string[];
  note: string;
}

// Tutorials quote the relay base URL, which the core's build settings fix.
export type TutorialFor = (relayBaseUrl: string) => Tutorial;

export interface ToolDefinition {
  id: string;
  name: string;
  desc: string;
  category: ToolCategory;
  defaultModel: string;
  modelChoices: string[];
  official?: OfficialEndpoint;
  advanced?: true;
  noModelConfig?: true;
  website?: string;
  tutorial?: TutorialFor;
}

export const claudeModels = [
  'claude-sonnet-5',
  'claude-opus-4-8',
  'claude-sonnet-4-6',
  'claude-opus-4-7',
  'claude-haiku-4-5-20251001',
];
export const gptModels = ['gpt-5.5', 'gpt-5.4', 'gpt-5.4-mini'];
export const geminiModels = ['gemini-3.5-flash', 'gemini-3.1-pro-preview', 'gemini-2.5-pro'];
export const qwenModels = ['qwen3.5-plus', 'qwen-plus'];
export const mixedModels = ['gpt-5.5', 'claude-sonnet-5', 'glm-5', 'deepseek-v4-pro', 'deepseek-v4-flash'];

export const officialAnthropic: OfficialEndpoint = {
  api: 'anthropic',
  models: ['claude-sonnet-5', 'claude-opus-4-8', 'claude-sonnet-4-6', 'claude-haiku-4-5-20251001'],
};
export const officialOpenAI: OfficialEndpoint = {
  api: 'openai',
  models: ['gpt-5.5', 'gpt-5.4', 'gpt-5.4-mini', 'gpt-5.3-codex'],
};
export const officialGemini: OfficialEndpoint = {
  api: 'gemini',
  models: ['gemini-3.5-flash', 'gemini-3.1-pro-preview', 'gemini-2.5-pro'],
};
export const officialDashScope: OfficialEndpoint = {
  api: 'dashscope',
  models: ['qwen3-coder-next', 'qwen3-coder-plus', 'qwen3-coder-flash', 'qwen3.7-max'],
};

// The Continue configuration that the editor tutorials paste into config.yaml.
export function continueConfigBlock(relayBaseUrl: string): string {
  return [
    'name: 澄岚中转',
    'version: 0.0.1',
    'schema: v1',
    'models:',
    '  - name: 澄岚中转',
    '    provider: openai',
    '    model: claude-sonnet-4-6',
    `    apiBase: ${relayBaseUrl}`,
    '    apiKey: 你的密钥',
    '    roles:',
    '      - chat',
    '      - edit',
    '      - apply',
  ].join('\n');
}

const continueStep5 =
  '把原有内容【全部删掉】，整段换成下面这些（apiKey 换成你的密钥；model 换成中转真实模型名，claude-sonnet-4-6 仅为示例）：';
const traeStep3 = '装好后点左侧 Continue 图标（∞）打开聊天面板，登录提示不用管，用本地配置即可。';
const traeStep4 =
  '在聊天框右上角点配置下拉，找到「Local Config」，点旁边齿轮⚙打开 config.yaml（或用记事本打开 %USERPROFILE%\\.continue\\config.yaml）。';
const pickRelayStep = '按 Ctrl + S 保存。回聊天面板点模型下拉选「澄岚中转」即可使用。';

export const toolDefinitions: ToolDefinition[] = [
  {
    id: 'claude',
    name: 'Claude Code',
    desc: 'Anthropic 官方终端编程助手，能通读整个项目、跨多文件改代码。',
    category: 'CLI Code',
    defaultModel: 'claude-sonnet-5',
    modelChoices: claudeModels,
    official: officialAnthropic,
  },
  {
    id: 'codex',
    name: 'Codex CLI',
    desc: 'OpenAI 官方命令行编程助手，在终端里对话写码、跑命令。',
    category: 'CLI Code',
    defaultModel: 'gpt-5.5',
    modelChoices: gptModels,
    official: officialOpenAI,
  },
  {
    id: 'gemini',
    name: 'Gemini CLI',
    desc: 'Google 官方命令行助手，超长上下文，适合大仓库通读。',
    category: 'CLI Code',
    defaultModel: 'gemini-3.5-flash',
    modelChoices: geminiModels,
    official: officialGemini,
  },
  {
    id: 'opencode',
    name: 'OpenCode',
    desc: '开源多模型终端编程助手，自由切换各家模型。',
    category: 'CLI Code',
    defaultModel: 'gpt-5.5',
    modelChoices: mixedModels,
  },
  {
    id: 'qwencode',
    name: 'Qwen Code',
    desc: '阿里通义千问命令行编程工具，中文友好。',
    category: 'CLI Code',
    defaultModel: 'qwen3.5-plus',
    modelChoices: qwenModels,
    official: officialDashScope,
  },
  {
    id: 'codebuddy',
    name: 'CodeBuddy Code',
    desc: '腾讯云官方命令行编程助手，支持自定义模型、可接中转。',
    category: 'CLI Code',
    defaultModel: 'gpt-5.5',
    modelChoices: mixedModels,
  },
  {
    id: 'openclaw',
    name: 'OpenClaw',
    desc: '开源自治编程智能体，自己拆任务、连续多步完成开发。',
    category: 'Agents',
    defaultModel: 'claude-sonnet-5',
    modelChoices: mixedModels,
  },
  {
    id: 'zeroclaw',
    name: 'ZeroClaw',
    desc: '轻量自治智能体（Rust 实现），追求极速与低占用。',
    category: 'Agents',
    defaultModel: 'gpt-5.5',
    modelChoices: mixedModels,
    advanced: true,
  },
  {
    id: 'picoclaw',
    name: 'PicoClaw',
    desc: '极简自治智能体（Go 实现），单文件、易部署。',
    category: 'Agents',
    defaultModel: 'gpt-5.5',
    modelChoices: mixedModels,
    advanced: true,
  },
  {
    id: 'nanobot',
    name: 'Nanobot',
    desc: '可编排的多智能体框架，组合多个角色协作。',
    category: 'Agents',
    defaultModel: 'gpt-5.5',
    modelChoices: mixedModels,
    advanced: true,
  },
  {
    id: 'hermes',
    name: 'Hermes Agent',
    desc: 'NousResearch 出品的自治智能体（Python）。',
    category: 'Agents',
    defaultModel: 'gpt-5.5',
    modelChoices: mixedModels,
    advanced: true,
  },
  {
    id: 'claudedesktop',
    name: 'Claude 桌面端',
    desc: 'Claude 官方桌面 App。首次需在它里启用一次 Developer Mode（顶部 Help → Troubleshooting → Enable Developer Mode，重启），之后在这里填密钥、选模型即可自动接入中转，启动后重启 Claude 桌面端生效。',
    category: 'Desktop',
    defaultModel: 'claude-sonnet-5',
    modelChoices: claudeModels,
  },
  {
    id: 'codexdesktop',
    name: 'Codex 桌面端',
    desc: 'Codex 官方桌面 App，与命令行共用配置。',
    category: 'Desktop',
    defaultModel: 'gpt-5.5',
    modelChoices: gptModels,
    official: officialOpenAI,
  },
  {
    id: 'workbuddy',
    name: 'WorkBuddy',
    desc: '腾讯云桌面 AI 办公 Agent，能理解、规划并执行复杂任务；与 CodeBuddy 共用 models.json，可接中转。',
    category: 'Desktop',
    defaultModel: 'gpt-5.5',
    modelChoices: mixedModels,
  },
  {
    id: 'clawx',
    name: 'ClawX',
    desc: '小龙虾 ClawX —— OpenClaw 的桌面图形版（内嵌 OpenClaw）。全程图形界面、不用敲终端，最适合电脑小白；可在它界面里接入中转。',
    category: 'Desktop',
    defaultModel: '',
    modelChoices: [],
    noModelConfig: true,
    website: 'https://github.com/ValueCell-ai/ClawX',
    tutorial: (relayBaseUrl) => ({
      steps: [
        '先点本卡片「一键安装」装好 ClawX（约 260MB，耐心等），装完打开它。',
        '首次打开会有设置向导（Setup Wizard），走到「AI Provider」这步；若已跳过，进 设置 Settings → AI Providers。',
        '点「添加 Add」，供应商类型（Provider）选「Custom（自定义 / OpenAI 兼容）」。',
        `填入：Base URL = ${relayBaseUrl}（务必带结尾的 /v1）；API Key = 你的中转密钥；Model（模型名）= 中转里的真实模型名（如 gpt-5.5）。`,
        '保存后用向导第 4 步的「Verification 验证」或供应商页的测试按钮验证；通过后把它设为默认模型，即可在 ClawX 里对话。',
      ],
      note: 'ClawX 界面语言跟随系统，中文环境下菜单可能显示中文（如「AI 供应商」「自定义」），按上面的英文锚点对应即可。它把密钥存在系统钥匙串里、用自己的设置面板管理，所以 Orvane 不能像命令行工具那样替你自动写配置——需在它界面里手动加一个 Custom 供应商。它内嵌了 OpenClaw，无需单独安装 OpenClaw。',
    }),
  },
  {
    id: 'qoder',
    name: 'Qoder',
    desc: '阿里 AI 编程 IDE（VSCode 内核），账号登录、模型自动调度。',
    category: 'IDE',
    defaultModel: '',
    modelChoices: [],
    noModelConfig: true,
    website: 'https://qoder.com',
    tutorial: () => ({
      steps: [
        '先点本卡片的「一键安装」装好 Qoder（已装可跳过），用账号登录。',
        '点 Qoder → 设置（Settings）→ 左侧「Models / 模型」面板。',
        '点「+ Add / 添加」，从厂商列表里选一个（Qoder 支持：阿里百炼、DeepSeek、Z.ai、Kimi、MiniMax、小米 MIMO），填入该厂商官网申请的 API Key。',
        '点添加后系统会自动验证连接，通过后即可在聊天里选用该模型。',
      ],
      note: '重要：Qoder 只能从它内置的厂商列表选、填对应厂商自己的密钥，不支持填自定义接口地址，因此【无法接入澄岚中转】。这是 Qoder 的产品限制。要用中转，建议改用 VS Code / Windsurf / Trae 配 Continue 扩展（见它们各自的教程）。',
    }),
  },
  {
    id: 'cursor',
    name: 'Cursor',
    desc: '流行的 AI 代码编辑器，按说明把聊天接到中转线路。',
    category: 'IDE',
    defaultModel: '',
    modelChoices: [],
    noModelConfig: true,
    website: 'https://cursor.com',
    tutorial: (relayBaseUrl) => ({
      steps: [
        '打开 Cursor，按 Ctrl + , 进入设置，点左侧「Models」。',
        '展开「API Keys」，打开「OpenAI API Key」开关，把你的密钥粘贴进去。',
        `勾选「Override OpenAI Base URL」，填入：${relayBaseUrl}`,
        '在顶部模型框输入要用的模型名（用中转的真实模型名，如 claude-sonnet-4-6），点「Add Custom Model」。',
        '点「Verify」验证，通过后即可在聊天里使用。',
      ],
      note: '注意：Cursor 这个自定义地址只对「聊天 Chat（Ctrl+L）」生效；Composer、自动补全、Agent 仍走 Cursor 官方后端，无法走中转。若想在 Cursor 里让编辑/补全也走中转，可改装「Continue」扩展（搜索安装后，按 VS Code 那份教程写 ~/.continue/config.yaml）。',
    }),
  },
  {
    id: 'vscode',
    name: 'VS Code',
    desc: '微软 VS Code 编辑器，配合 AI 插件使用。',
    category: 'IDE',
    defaultModel: '',
    modelChoices: [],
    noModelConfig: true,
    website: 'https://code.visualstudio.com',
    tutorial: (relayBaseUrl) => ({
      steps: [
        '先点本卡片上的「一键安装」装好 VS Code（已装可跳过）。',
        '打开 VS Code，按 Ctrl + Shift + X 打开左侧扩展面板，搜索框输入「Continue」，找到 Continue（作者 Continue）点「Install / 安装」。',
        '装好后左侧栏会多出一个 Continue 图标（无穷大符号 ∞），点它打开聊天面板。看到登录/注册提示不用管，直接用本地配置即可。',
        '在 Continue 聊天框右上角，点配置下拉，找到「Local Config」一行，点它旁边的齿轮⚙图标——会打开配置文件 config.yaml（也可直接用记事本打开 %USERPROFILE%\\.continue\\config.yaml）。',
        `把文件里原有内容【全部删掉】，整段换成下面这些（apiKey 换成你的中转密钥；model 换成中转里的真实模型名，下面的 claude-sonnet-4-6 只是示例）：\n${continueConfigBlock(relayBaseUrl)}`,
        '按 Ctrl + S 保存（Continue 会自动重载，不用重启）。回到聊天面板，点输入框上方的模型下拉，选「澄岚中转」，就能对话和改代码了。',
      ],
      note: '务必「整段替换」而不是追加——配置文件本来就自带一段 models，再贴一段会出现重复、YAML 报错。缩进必须用空格（别用 Tab），照上面对齐即可。',
    }),
  },
  {
    id: 'windsurf',
    name: 'Windsurf',
    desc: 'Codeium 出品的 AI 代码编辑器。',
    category: 'IDE',
    defaultModel: '',
    modelChoices: [],
    noModelConfig: true,
    website: 'https://windsurf.com',
    tutorial: (relayBaseUrl) => ({
      steps: [
        '先点「一键安装」装好 Windsurf（已装可跳过），打开它。',
        `按 Ctrl + Shift + X 打开扩展面板，搜索「Continue」并安装。若搜不到（Windsurf 用的是 Open VSX 插件源），到 ${openVsxContinue} 下载 .vsix 文件，再把文件拖进扩展面板即可安装。`,
        '装好后点左侧 Continue 图标（∞）打开聊天面板，看到登录提示不用管，用本地配置即可。',
        '在聊天框右上角点配置下拉，找到「Local Config」，点旁边的齿轮⚙打开 config.yaml（或用记事本打开 %USERPROFILE%\\.continue\\config.yaml）。',
        `${continueStep5}\n${continueConfigBlock(relayBaseUrl)}`,
        pickRelayStep,
      ],
      note: 'Windsurf 自带的「自带密钥」只支持 Anthropic 官方，接 OpenAI 兼容中转要靠 Continue；原生 Cascade 智能体走官方后端，无法走中转。务必整段替换、缩进用空格。',
    }),
  },
  {
    id: 'trae',
    name: 'Trae',
    desc: '字节跳动出品的 AI 代码编辑器（国际版）。',
    category: 'IDE',
    defaultModel: '',
    modelChoices: [],
    noModelConfig: true,
    website: 'https://www.trae.ai',
    tutorial: (relayBaseUrl) => ({
      steps: [
        '先点「一键安装」装好 Trae（已装可跳过），打开它。',
        `左侧点「插件市场」图标，搜索「Continue」安装。Trae 用 Open VSX 插件源，若搜不到：到 ${openVsxContinue} 下载 .vsix 文件，然后把文件拖进插件市场面板（或面板右上角 ··· →「从 VSIX 安装」选该文件）。`,
        traeStep3,
        traeStep4,
        `${continueStep5}\n${continueConfigBlock(relayBaseUrl)}`,
        pickRelayStep,
      ],
      note: 'Trae 自带 AI 只能从固定模型列表选、不支持填自定义地址，所以接中转要靠 Continue。务必整段替换、缩进用空格。',
    }),
  },
  {
    id: 'traecn',
    name: 'Trae 国内版',
    desc: '字节跳动 Trae 国内版，AI 代码编辑器。',
    category: 'IDE',
    defaultModel: '',
    modelChoices: [],
    noModelConfig: true,
    website: 'https://www.trae.cn',
    tutorial: (relayBaseUrl) => ({
      steps: [
        '先点「一键安装」装好 Trae 国内版（已装可跳过），打开它。',
        `左侧点「插件市场」图标，搜索「Continue」安装。国内版插件源是 Open VSX，若搜不到或市场加载失败：到 ${openVsxContinue} 下载 .vsix 文件，再把文件拖进插件市场面板（或 ··· →「从 VSIX 安装」）。`,
        traeStep3,
        traeStep4,
        `${continueStep5}\n${continueConfigBlock(relayBaseUrl)}`,
        pickRelayStep,
      ],
      note: `若插件市场打不开，进设置把 extensionMarketUrl 改成 ${openVsxHome} 再试。Trae 自带 AI 不支持自定义地址，接中转要靠 Continue。务必整段替换、缩进用空格。`,
    }),
  },
];

// The first definition with exactly this id, or undefined.
export function findDefinition(id: string | null | undefined): ToolDefinition | undefined {
  return id == null ? undefined : toolDefinitions.find((d) => d.id === id);
}

// Logos live in public/icons/tools/: the .svg is asked first, the .png is the
// fallback, and a tool with neither shows an empty tile. Their sources are in
// THIRD-PARTY-NOTICES.md.
export const toolLogoSvg = (id: string) => `/icons/tools/${id}.svg`;
export const toolLogoPng = (id: string) => `/icons/tools/${id}.png`;
