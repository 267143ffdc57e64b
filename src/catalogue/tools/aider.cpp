/*
 * Describes Aider, which is not in the catalogue: it is installed with pip, needs Python, and is
 * configured by setting three top-level strings in a YAML file under the home folder. It is
 * verified with a dry run that neither writes files nor commits.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

// Not in the catalogue: configured, installed and verified only.
ToolRecord aider_record() {
  // The same FileAt is used for reading, writing and the history, so the file that is scanned is
  // the file that is changed.
  constexpr FileAt options{.path = ".aider.conf.yml"};
  // The model has no key paths here, so the status scan tries none and does not read a model from
  // the file.
  return {
      .id = "aider",
      .name = "Aider",
      .category = "CLI Code",
      .listed = false,
      .command = "aider",
      .unix_paths = {"/opt/homebrew/bin/aider", "/usr/local/bin/aider", "~/.local/bin/aider"},
      .install = {Install::Kind::pip, "aider-chat"},
      .runtime = {"python"},
      .config = options,
      .config_format = ConfigFormat::yaml,
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::yaml_set,
                  .file = options,
                  .values = {{{"model"}, "openai/{model}"},
                             {{"openai-api-key"}, "{key}"},
                             {{"openai-api-base"}, "{base}"}}}},
      .files = {options},
      // A dry run never writes a file; without git nothing is committed.
      .verify = VerifyRun{.args = {"--message", "{prompt}", "--dry-run", "--no-git", "--no-auto-commits",
                                   "--no-check-update", "--analytics-disable", "--no-pretty", "--no-stream",
                                   "--no-show-model-warnings"},
                          .secret_files = {".aider.conf.yml"}},
  };
}

}  // namespace orvane
