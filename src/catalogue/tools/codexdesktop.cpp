/*
 * Builds the desktop app's entry from the command-line record, with its own detection paths and
 * install page. The runtime, config, model path, overrides, writer and files are all copied from
 * codex_record, so one setup serves both.
 */
#include "catalogue/tool_record.h"

namespace orvane {

// Defined in codex.cpp.
ToolRecord codex_record();

// Shares the command-line tool's files; there is no build of it for this platform.
ToolRecord codexdesktop_record() {
  // Only the settings fields are taken from it; command, version argument, verify and MCP place
  // are not.
  ToolRecord cli = codex_record();
  return {
      .id = "codexdesktop",
      .name = "Codex 桌面端",
      .category = "Desktop",
      .windows_only = true,
      .default_model = "gpt-5.5",
      .unix_paths = {"/Applications/Codex.app", "~/Applications/Codex.app"},
      .install = {Install::Kind::page, "https://openai.com/codex"},
      .runtime = cli.runtime,
      .config = cli.config,
      .config_format = cli.config_format,
      .model = cli.model,
      .official_api = cli.official_api,
      .overrides = cli.overrides,
      .writer = cli.writer,
      .files = cli.files,
      .shelf = {.description = "Codex 官方桌面 App，与命令行共用配置。", .offered_model = "gpt-5.5", .model_group = "gpt"},
  };
}

}  // namespace orvane
