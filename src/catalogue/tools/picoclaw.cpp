/*
 * Builds the catalogue record for a Go agent installed with go install and configured through one
 * JSON file. The writer adds a model_list entry named ov with the openai provider, key, base and
 * model, and sets agents.defaults.model_name to ov so the agent picks that entry. The model is
 * read back from the first model_list element.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

ToolRecord picoclaw_record() {
  // Shared by config, writer and files; the verify run spells the same path out as text, so both
  // have to move together.
  constexpr FileAt config{.path = ".picoclaw/config.json"};
  return {
      .id = "picoclaw",
      .name = "PicoClaw",
      .category = "Agents",
      .default_model = "openai/gpt-5.5",
      .command = "picoclaw",
      .unix_paths = {"/opt/homebrew/bin/picoclaw", "~/go/bin/picoclaw", "~/.local/bin/picoclaw",
                     "/usr/local/bin/picoclaw", "$GOPATH/bin/picoclaw"},
      .windows_paths = {"%USERPROFILE%/go/bin/picoclaw.exe", "%USERPROFILE%/.local/bin/picoclaw.exe",
                        "%LOCALAPPDATA%/picoclaw/picoclaw.exe"},
      .version_argument = "--version",
      // The module plus the folder of its main package.
      .install = {Install::Kind::go, "github.com/sipeed/picoclaw/cmd/picoclaw"},
      .runtime = {"go"},
      .config = config,
      .model = {{{"model_list", "[0]", "model"}}},
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::json_merge,
                  .file = config,
                  .json = R"({"agents": {"defaults": {"model_name": "ov"}},
                              "model_list": [{"model_name": "ov", "provider": "openai", "model": "{model}",
                                              "api_keys": ["{key}"], "api_base": "{base}"}]})"}},
      .files = {config},
      .verify = VerifyRun{.args = {"agent", "-m", "{prompt}"}, .secret_files = {".picoclaw/config.json"}},
      .shelf = {.description = "极简自治智能体（Go 实现），单文件、易部署。",
                .offered_model = "gpt-5.5",
                .model_group = "mix",
                .advanced = true,
                .raster_logo = true},
  };
}

}  // namespace orvane
