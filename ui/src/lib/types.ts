// Records that cross the bridge, as the native side serialises them.

export type ToolCategory = 'CLI Code' | 'Agents' | 'Desktop' | 'IDE';

export interface ToolStatus {
  id: string;
  name: string;
  category: string;
  installed: boolean;
  installedPath: string | null;
  configPath: string;
  version: string | null;
  currentModel: string;
  configured: boolean;
  noModelConfig: boolean;
  hasOfficial: boolean;
  statusText: string;
  /** The executable the user chose for the tool ("指定路径"), or null. */
  chosenPath: string | null;
  /** The chosen executable is no longer there. */
  chosenPathMissing: boolean;
  /** Why the configuration file does not parse ("第 N 行：" and the parser's reason); "" when it parses. */
  configError: string;
}

export interface RuntimeState {
  relayBaseUrl: string;
  tools: ToolStatus[];
}

export interface EnvStatus {
  id: string;
  name: string;
  note: string;
  installed: boolean;
  version: string | null;
  canInstall: boolean;
  outdated: boolean;
  /** Node.js: the newest least version a tool needs ("24.16"); null for the other runtimes. */
  leastVersion: string | null;
  /** False for a runtime of another system (winget here). */
  neededHere: boolean;
}

export interface DiagnoseIssue {
  id: string;
  kind: 'env' | 'runtime' | 'config';
  severity: 'high' | 'medium' | 'low';
  title: string;
  detail: string;
  fixable: boolean;
  fixLabel: string;
}

export type Route = 'relay' | 'official';

/** What a tool's configuration file named: route "" and model "" when nothing was recognised. */
export interface ProfileSummary {
  route: '' | Route;
  model: string;
  /** The file did not parse. */
  broken?: true;
}

/** One recorded change of the user's files, as `list_config_history` answers it. */
export interface HistoryEntry {
  id: string;
  time: string;
  toolId: string;
  action: string;
  model: string;
  route: string;
  files: string[];
  before: ProfileSummary;
  after: ProfileSummary;
  /** False when the change was cut short: nothing is known of what it wrote. */
  finished: boolean;
}

export interface HistoryFileDiff {
  path: string;
  /** A unified diff, secret values masked; empty when nothing changed. */
  diff: string;
}

// The vendors' APIs whose base URL the official route writes.
export type OfficialApi = 'anthropic' | 'openai' | 'gemini' | 'dashscope' | 'moonshot';

// The family of models a tool's relay choices come from: the key of the relay's live model lists.
export type ModelGroup = 'claude' | 'gpt' | 'gemini' | 'qwen' | 'mix';

// How the key test asks the relay on the tool's behalf.
export type RequestStyle = 'anthropic' | 'openai';

// The base URL of `api` is a build setting of the core (AppSettings.officialBaseUrls).
export interface OfficialEndpoint {
  api: OfficialApi;
  models: string[];
}

/** A tutorial as the core keeps it: its texts hold TUTORIAL_RELAY_PLACEHOLDER where the relay base URL goes. */
export interface ToolTutorial {
  steps: string[];
  note: string;
}

/** One tool of `get_tool_catalogue`: what the interface shows of it besides its status. Optional members are absent when not set. */
export interface ToolDefinition {
  id: string;
  name: string;
  category: ToolCategory;
  desc: string;
  defaultModel: string; // "" for tools without model configuration
  modelGroup: ModelGroup;
  modelChoices: string[]; // the static list, used when the live lists have none
  requestStyle: RequestStyle;
  official?: OfficialEndpoint;
  advanced?: true;
  noModelConfig?: true;
  website?: string;
  tutorial?: ToolTutorial;
  /** What keeps the tool from the relay, or what it needs besides; shown in its panel. */
  notice?: string;
  mcp?: McpPlace;
  /** "png" when the tool's logo is a raster file; absent for the ".svg" one. */
  logo?: 'png';
  /** Installed from a download page in the browser. */
  installPage?: true;
  /** No build of it for this system: its page is only for reading. */
  noBuildHere?: true;
}

/** The key already in a tool's files (`found_key`): masked, and in the clear only when asked to reveal it. */
export interface FoundKey {
  masked: string;
  route: '' | Route;
  key?: string;
}

// ---- MCP servers -----------------------------------------------------------------------------

export type McpTransport = 'stdio' | 'http' | 'sse';

/** Where a tool keeps its MCP servers (as the user would look for the file) and the kinds it takes. */
export interface McpPlace {
  file: string;
  kinds: McpTransport[];
}

/** One server of Orvane's list. Environment values and headers arrive masked. */
export interface McpServer {
  name: string;
  transport: McpTransport;
  command?: string;
  args?: string[];
  env?: Record<string, string>;
  url?: string;
  headers?: Record<string, string>;
  /** The tools it is on for. */
  tools: string[];
  /** Of those, the tools whose file no longer has it (changed by hand or restored from the history). */
  missing?: string[];
}

/** What add and edit send. A null value keeps the stored one (the page only ever sees it masked). */
export interface McpServerInput {
  name: string;
  transport: McpTransport;
  command?: string;
  args?: string[];
  env?: Record<string, string | null>;
  url?: string;
  headers?: Record<string, string | null>;
  tools: string[];
}

export interface McpImportVariant extends McpServer {
  /** The command line or the address. */
  text: string;
  /** The definition in Orvane's list. */
  listed: boolean;
}

export interface McpImportResult {
  added: string[];
  merged: string[];
  conflicts: { name: string; variants: McpImportVariant[] }[];
  problems: string[];
}

export interface McpServerList {
  servers: McpServer[];
  /** What the first use imported from the tools' files; null otherwise. */
  imported: McpImportResult | null;
}

export interface McpTestResult {
  serverName: string;
  serverVersion: string;
  protocolVersion: string;
  tools: { name: string; description: string }[];
}

// The build-time settings of the core (get_app_settings): the program's version and every
// endpoint the page shows, opens or asks. The page keeps no copy of them.
export interface AppSettings {
  version: string;
  relayBaseUrl: string;
  relayWebsite: string;
  pricingUrl: string;
  officialBaseUrls: Record<OfficialApi, string>;
}

/** The answer of `verify_tool`: the tool run once against its written configuration. */
export interface VerifyResult {
  ok: boolean;
  seconds: number;
  reply: string[];
  reason: string | null;
  /** The relay's (or official endpoint's) own words about the failure, where the tool printed them. */
  serverMessage: string | null;
  lastLines: string[];
}
