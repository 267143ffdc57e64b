/*
 * Builds the record for a desktop agent with no Linux build that reuses another record's settings
 * file and the way that record writes it.
 */
#include "catalogue/tool_record.h"

namespace orvane {

ToolRecord codebuddy_record();

// Shares CodeBuddy's models.json and the way it is written.
ToolRecord workbuddy_record() {
  // The whole other record is built just to take its config, model path, overrides, writer and
  // files, so a change there carries over here; its id, paths and shelf are not taken.
  ToolRecord code = codebuddy_record();
  return {
      .id = "workbuddy",
      .name = "WorkBuddy",
      .category = "Desktop",
      .no_linux_build = true,
      .unix_paths = {"/Applications/WorkBuddy.app", "~/Applications/WorkBuddy.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/WorkBuddy/WorkBuddy.exe",
                        "%LOCALAPPDATA%/Programs/workbuddy/WorkBuddy.exe"},
      .install = {Install::Kind::page, "https://www.workbuddy.ai"},
      .config = code.config,
      .model = code.model,
      .overrides = code.overrides,
      .writer = code.writer,
      .files = code.files,
      .shelf = {.description = "腾讯云桌面 AI 办公 Agent，能理解、规划并执行复杂任务；与 CodeBuddy 共用 models.json，可接中转。",
                .offered_model = "gpt-5.5",
                .model_group = "mix"},
  };
}

}  // namespace orvane
