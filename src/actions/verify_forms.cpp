#include "actions/verify_forms.h"

#include <algorithm>

#include "actions/launch.h"
#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "catalogue/tool_records.h"

namespace orvane {

namespace {

constexpr std::string_view kProvider = "{provider}";

// The retry arguments with the configured provider filled in; none when they need one and the
// configuration names none.
std::vector<std::string> retry_args_for(const ToolRecord& record, const std::filesystem::path& home) {
  const VerifyRun& run = *record.verify;
  std::optional<std::string> provider;
  if (!run.provider_key.empty() && record.config && record.config->base == FileAt::Base::home)
    if (auto text = read_text_file(home / record.config->path))
      provider = read_setting(record.id, run.provider_key, *text);
  // A name that would need quoting in a key path is left to the tool's own retries.
  if (provider && (provider->empty() || provider->find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
                                            std::string::npos))
    provider.reset();
  std::vector<std::string> args;
  for (std::string_view arg : run.retry_args) {
    std::string filled(arg);
    if (size_t at = filled.find(kProvider); at != std::string::npos) {
      if (!provider) return {};
      filled.replace(at, kProvider.size(), *provider);
    }
    args.push_back(std::move(filled));
  }
  return args;
}

}  // namespace

std::optional<VerifyForm> verify_form(std::string_view id, const std::filesystem::path& home) {
  const ToolRecord* record = find_record(id);
  if (!record || !record->verify) return std::nullopt;
  const VerifyRun& run = *record->verify;
  VerifyForm form;
  form.args.assign(run.args.begin(), run.args.end());
  for (const auto& [name, value] : run.quiet_env) form.env.emplace_back(name, value);
  for (const auto& [name, value] : run.retry_env) form.env.emplace_back(name, value);
  form.secret_files.assign(run.secret_files.begin(), run.secret_files.end());
  // The files the writer fills, wherever the environment puts them (absolute paths stay as they are
  // under the home folder).
  for (const FileAt& file : record->files)
    if (auto path = file_path(file)) form.secret_files.push_back(path->string());
  form.settings_var = run.settings_var;
  form.settings_json = run.settings_json;
  for (const auto& [path, text] : run.work_files) form.work_files.emplace_back(path, text);
  form.run_file_name = run.run_file_name;
  form.run_file_text = run.run_file_text;
  if (!run.model_flag.empty())
    if (auto model = model_in_home(*record, home)) {
      form.args.emplace_back(run.model_flag);
      form.args.push_back(*model);
    }
  // Among the options, before the prompt.
  std::vector<std::string> retry_args = retry_args_for(*record, home);
  form.args.insert(std::find(form.args.begin(), form.args.end(), "{prompt}"), retry_args.begin(), retry_args.end());
  return form;
}

}  // namespace orvane
