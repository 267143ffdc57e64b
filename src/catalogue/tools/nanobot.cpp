/*
 * Builds the catalogue record for a pip-installed Python agent whose settings live in one JSON
 * file. The writer merges a provider named ov holding the key and base, and sets agents.defaults
 * to use that provider with {model}. The model is read back from agents.defaults.model, the same
 * key that merge fills, so a value read after a write is the one just written.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

ToolRecord nanobot_record() {
  // Shared by config, writer and files so all three name one file; the verify run spells the same
  // path out as text, so a change of path has to touch both places.
  constexpr FileAt config{.path = ".nanobot/config.json"};
  return {
      .id = "nanobot",
      .name = "Nanobot",
      .category = "Agents",
      .default_model = "openai/gpt-5.5",
      .command = "nanobot",
      .unix_paths = {"/opt/homebrew/bin/nanobot", "~/.local/bin/nanobot", "/usr/local/bin/nanobot",
                     "~/Library/Python/3.12/bin/nanobot", "~/Library/Python/3.11/bin/nanobot"},
      .windows_paths = {"%APPDATA%/Python/Scripts/nanobot.exe", "%USERPROFILE%/.local/bin/nanobot.exe",
                        "%LOCALAPPDATA%/Programs/Python/Python312/Scripts/nanobot.exe",
                        "%LOCALAPPDATA%/Programs/Python/Python311/Scripts/nanobot.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::pip, "nanobot-ai"},
      .runtime = {"python"},
      .config = config,
      .model = {{{"agents", "defaults", "model"}}},
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::json_merge,
                  .file = config,
                  .json = R"({"providers": {"ov": {"apiKey": "{key}", "apiBase": "{base}"}},
                              "agents": {"defaults": {"provider": "ov", "model": "{model}"}}})"}},
      .files = {config},
      .verify = VerifyRun{.args = {"agent", "-m", "{prompt}"}, .secret_files = {".nanobot/config.json"}},
      .shelf = {.description = "可编排的多智能体框架，组合多个角色协作。",
                .offered_model = "gpt-5.5",
                .model_group = "mix",
                .advanced = true,
                .raster_logo = true},
  };
}

}  // namespace orvane
