/*
 * Defines the static tables that the parser, the help and the runners read: the top-level rows in
 * help order, the rows of the mcp group, and the flags every row shares. Each row ties a name to
 * its operand kind, flags, exclusive pairs, help texts and runner; a group row has no runner and
 * points at its own table, which parse_command_line walks into. Tables are function-local statics,
 * built once on first use and never freed, so the pointers held in Invocation::command and
 * Subcommand::group stay valid for the whole run.
 */
#include "handlers.h"
#include "subcommand.h"

namespace orvane::cli {

namespace {

// `orvane-cli mcp …`: Orvane's one list of MCP servers, written into each tool's own configuration.
const std::vector<Subcommand>& mcp_subcommands() {
  // Flag entries are positional: name, the value's label (empty means a bare switch), help, and
  // repeat. arg, env, header and tool are repeatable, so the parser gathers them in
  // Invocation::lists in their given order; command and url form an exclusive pair. remove and
  // test take exactly one name, on and off a name followed by tool ids.
  static const std::vector<Subcommand> table = {
      {.name = "list",
       .summary = "列出 MCP 服务和开启它们的工具",
       .notes = {"环境变量和请求头的值可能是密钥，只显示遮盖后的样子。第一次使用时，先从各工具导入已有的服务。"},
       .examples = {"orvane-cli mcp list", "orvane-cli mcp list --json"},
       .run = run_mcp_list},
      {.name = "add",
       .summary = "添加 MCP 服务，可同时为工具开启",
       .operand_usage = "名称 (--command 命令 [--arg 参数]… [--env 变量=值]… | --url 地址 [--sse] [--header '名称: 值']…)",
       .operands = Operands::name,
       .flags = {{"command", "命令", "本地服务（stdio）的启动命令"},
                 {"arg", "参数", "命令的一个参数，可重复，按顺序", true},
                 {"env", "变量=值", "服务的环境变量，可重复；只写变量名时取当前环境里的值", true},
                 {"url", "地址", "远程服务的地址（默认按 HTTP 流式连接）"},
                 {"sse", {}, "远程服务用 SSE 连接"},
                 {"header", "'名称: 值'", "远程服务的请求头，可重复", true},
                 {"tool", "工具", "为这个工具开启，可重复", true}},
       .exclusive = {{"command", "url"}},
       .notes = {"以 - 开头的参数写成 --arg=-y。",
                 "密钥不要直接写在命令行上：用 --env 变量名，从当前环境取值。"},
       .examples = {"orvane-cli mcp add files --command npx --arg=-y --arg @scope/files-server --tool claude",
                    "GH_TOKEN=… orvane-cli mcp add github --command github-mcp --env GH_TOKEN --tool codex --tool gemini",
                    "orvane-cli mcp add docs --url https://example.com/mcp --tool claude"},
       .run = run_mcp_add},
      {.name = "remove",
       .summary = "删除 MCP 服务，并从各工具的配置里移除",
       .operand_usage = "名称",
       .operands = Operands::name,
       .examples = {"orvane-cli mcp remove files"},
       .run = run_mcp_remove},
      {.name = "on",
       .summary = "为工具开启 MCP 服务",
       .operand_usage = "名称 工具…",
       .operands = Operands::name_and_tools,
       .examples = {"orvane-cli mcp on files claude codex"},
       .run = run_mcp_on},
      {.name = "off",
       .summary = "为工具关闭 MCP 服务",
       .operand_usage = "名称 工具…",
       .operands = Operands::name_and_tools,
       .examples = {"orvane-cli mcp off files codex"},
       .run = run_mcp_off},
      {.name = "import",
       .summary = "从各工具的配置里导入 MCP 服务",
       .notes = {"同名且内容相同的服务合并成一个；同名但内容不同的列出来，不导入。"},
       .examples = {"orvane-cli mcp import"},
       .run = run_mcp_import},
      {.name = "test",
       .summary = "连接 MCP 服务，列出它提供的工具",
       .operand_usage = "名称",
       .operands = Operands::name,
       .notes = {"本地服务会被启动，测试完即结束。连接成功时退出码为 0，连不上时为 3。"},
       .examples = {"orvane-cli mcp test files"},
       .run = run_mcp_test},
  };
  // The group row in the top-level table takes the address of this reference, so this table is
  // built while subcommands() builds its own.
  return table;
}

}  // namespace

// One row per subcommand, in the order the help lists them. A group of subcommands joins as one row
// whose `group` is its own table.
const std::vector<Subcommand>& subcommands() {
  // Row order is the help order. use is the only row taking key-stdin, which makes operand_problem
  // answer an extra operand with the key refusal; its exclusive pairs keep relay/official and the
  // two key sources apart. verify's all flag is what Operands::tools weighs against tool names.
  // The help row must be present: the parser sends every help request and bare group there by name
  // and fails with a usage error if it is missing.
  static const std::vector<Subcommand> table = {
      {.name = "status",
       .summary = "列出各工具的安装、版本、模型和接入状态",
       .examples = {"orvane-cli status", "orvane-cli status --json"},
       .run = run_status},
      {.name = "use",
       .summary = "为工具写入接入配置：中转或官方接口、模型和密钥",
       .operand_usage = "工具",
       .operands = Operands::tool,
       .flags = {{"relay", {}, "接入澄岚中转（默认）"},
                 {"official", {}, "接入官方接口"},
                 {"model", "模型", "使用的模型（默认为该工具推荐的模型）"},
                 {"key-stdin", {}, "从标准输入读取密钥"},
                 {"key-env", "变量名", "从这个环境变量读取密钥"},
                 {"replace", {}, "配置文件有误、无法原处修改时，用新内容替换整个文件（原文件存进历史记录）"}},
       .exclusive = {{"relay", "official"}, {"key-stdin", "key-env"}},
       .notes = {"配置文件有误时不做任何修改并说明在第几行；加 --replace 才会替换它。",
                 "不给密钥选项时，使用系统密钥环里为该工具记住的密钥；没有记住的密钥、又在终端里运行时，"
                 "提示输入（输入内容不显示）。新传入的密钥会记在系统密钥环里，下次可以省略。",
                 "密钥不能直接写在命令行上：那样会留在 ps 和 shell 历史里。"},
       .examples = {"orvane-cli use codex", "orvane-cli use codex --model gpt-5.5 --key-env OPENAI_KEY",
                    "cat ~/.relay-key | orvane-cli use claude --key-stdin"},
       .run = run_use},
      {.name = "verify",
       .summary = "按已写入的配置实际运行一次工具，检查是否接通",
       .operand_usage = "工具… | --all",
       .operands = Operands::tools,
       .flags = {{"all", {}, "验证所有已安装、可以验证的工具"}},
       .notes = {"全部通过时退出码为 0，有没通过的为 3。",
                 "--json 时，一个工具打印它的回答；多个工具打印以工具 id 为键的对象。"},
       .examples = {"orvane-cli verify codex", "orvane-cli verify claude gemini", "orvane-cli verify --all"},
       .run = run_verify},
      {.name = "doctor",
       .summary = "检查会覆盖配置的环境变量、运行环境和配置文件",
       .operand_usage = "[工具]",
       .operands = Operands::optional_tool,
       .flags = {{"fix", {}, "修复能自动修复的问题"}},
       .notes = {"没有问题时退出码为 0，有问题时为 3，修复失败时为 1。",
                 "修复运行环境时，安装就在当前终端里进行，可能要输入 sudo 密码。"},
       .examples = {"orvane-cli doctor", "orvane-cli doctor codex --fix"},
       .run = run_doctor},
      {.name = "history",
       .summary = "列出 Orvane 对工具配置文件的改动记录",
       .operand_usage = "[工具]",
       .operands = Operands::optional_tool,
       .examples = {"orvane-cli history codex"},
       .run = run_history},
      {.name = "diff",
       .summary = "显示一条改动记录的内容（密钥已遮盖）",
       .operand_usage = "记录编号",
       .operands = Operands::entry,
       .examples = {"orvane-cli diff 1765843200123456-ab12"},
       .run = run_diff},
      {.name = "undo",
       .summary = "撤销一次改动，把文件恢复到改动之前",
       .operand_usage = "工具 | 记录编号",
       .operands = Operands::tool_or_entry,
       .flags = {{"force", {}, "文件在那次改动之后又被改过时，仍然恢复"}},
       .notes = {"给出工具时，撤销该工具最近的一次改动。恢复前的内容也会记成一条记录，可以再撤销。"},
       .examples = {"orvane-cli undo codex", "orvane-cli undo 1765843200123456-ab12 --force"},
       .run = run_undo},
      {.name = "install",
       .summary = "安装工具",
       .operand_usage = "工具",
       .operands = Operands::tool,
       .notes = {"在终端里运行时，安装就在当前终端里进行；没有终端时，能打开终端窗口就在新窗口里安装，"
                 "否则仍在当前进程里进行。只提供下载页面的工具会打开下载页面。"},
       .examples = {"orvane-cli install codex"},
       .run = run_install},
      {.name = "launch",
       .summary = "启动工具",
       .operand_usage = "工具",
       .operands = Operands::tool,
       .notes = {"命令行工具在当前终端里启动，先清除会覆盖配置的环境变量，和从 Orvane 窗口启动一样；"
                 "桌面应用和编辑器直接打开。在当前终端里启动后由工具接管，不再打印回答。"},
       .examples = {"orvane-cli launch claude"},
       .run = run_launch},
      {.name = "env",
       .summary = "检查运行环境（Node.js、Python、Go 等）",
       .examples = {"orvane-cli env"},
       .run = run_env},
      {.name = "models",
       .summary = "列出中转提供的模型",
       .operand_usage = "[分组]",
       .operands = Operands::optional_group,
       .notes = {"分组：claude、gpt、gemini、qwen、mix。"},
       .examples = {"orvane-cli models", "orvane-cli models gpt"},
       .run = run_models},
      {.name = "mcp", .summary = "管理 MCP 服务：一份列表，写进各工具自己的配置", .group = &mcp_subcommands()},
      {.name = "completion",
       .summary = "打印命令补全脚本",
       .operand_usage = "bash | zsh | fish",
       .operands = Operands::shell,
       .notes = {"安装包已经装好三种 shell 的补全；也可以手动加载。"},
       .examples = {"source <(orvane-cli completion bash)", "orvane-cli completion fish | source"},
       .run = run_completion},
      {.name = "help",
       .summary = "显示帮助",
       .operand_usage = "[子命令]",
       .operands = Operands::subcommand,
       .examples = {"orvane-cli help use"},
       .run = run_help},
  };
  return table;
}

// Linear search returning the first row with exactly that name, so with duplicate names the later
// rows are unreachable; group rows and plain rows are found alike.
const Subcommand* find_subcommand(const std::vector<Subcommand>& table, std::string_view name) {
  for (const Subcommand& row : table)
    if (row.name == name) return &row;
  return nullptr;
}

const std::vector<Flag>& common_flags() {
  // Searched after a row's own flags. json is turned into Invocation::json by the parser instead
  // of a switch; help is listed so that "--help=x" is found and rejected as taking no value, while
  // bare --help and -h are caught before any lookup.
  static const std::vector<Flag> flags = {{"json", {}, "打印命令表的 JSON 回答"}, {"help", {}, "显示本说明"}};
  return flags;
}

}  // namespace orvane::cli
