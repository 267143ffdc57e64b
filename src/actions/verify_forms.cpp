#include "actions/verify_forms.h"

#include "actions/launch.h"
#include "catalogue/tool_records.h"

namespace orvane {

std::optional<VerifyForm> verify_form(std::string_view id, const std::filesystem::path& home) {
  const ToolRecord* record = find_record(id);
  if (!record || !record->verify) return std::nullopt;
  const VerifyRun& run = *record->verify;
  VerifyForm form;
  for (std::string_view arg : run.args) form.args.emplace_back(arg == "{prompt}" ? kVerifyPrompt : arg);
  for (const auto& [name, value] : run.quiet_env) form.quiet_env.emplace_back(name, value);
  form.secret_files.assign(run.secret_files.begin(), run.secret_files.end());
  form.settings_var = run.settings_var;
  form.settings_json = run.settings_json;
  if (!run.model_flag.empty())
    if (auto model = model_in_home(*record, home)) {
      form.args.emplace_back(run.model_flag);
      form.args.push_back(*model);
    }
  return form;
}

}  // namespace orvane
