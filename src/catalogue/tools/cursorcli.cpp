#include "catalogue/tool_record.h"

namespace orvane {

// Cursor's agent for the terminal speaks only to Cursor's own service with a Cursor account: it is
// detected, installed from Cursor's page and launched, but never configured or verified.
// Its MCP servers are those of ~/.cursor/mcp.json, which Cursor's record already keeps: one switch there
// serves both, and two records writing one file would undo each other's switches.
ToolRecord cursorcli_record() {
  return {
      .id = "cursorcli",
      .name = "Cursor CLI",
      .category = "CLI Code",
      .command = "cursor-agent",
      .unix_paths = {"~/.local/bin/cursor-agent", "/opt/homebrew/bin/cursor-agent",
                     "/usr/local/bin/cursor-agent"},
      .windows_paths = {"%LOCALAPPDATA%/cursor-agent/cursor-agent.cmd"},
      .version_argument = "--version",
      .install = {Install::Kind::page, "https://cursor.com/cli"},
      .shelf = {.description = "Cursor 的终端智能体，只能用 Cursor 账号和它自己的服务。",
                .website = "https://cursor.com/cli",
                .notice = "Cursor CLI 只连 Cursor 自己的服务，无法接入澄岚中转，也无法填写自定义接口；请用 "
                          "Cursor 账号登录使用。"},
  };
}

}  // namespace orvane
