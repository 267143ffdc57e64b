// Writing a tool's configuration: the steps its record names (FileEdit in catalogue/tool_record.h), each
// run by the code of its kind.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/tool_record.h"
#include "profiles/file_helpers.h"

namespace orvane {

// The time now in UTC, ISO 8601 to the millisecond: "2026-05-01T08:30:00.000Z".
std::string iso_time_now();

// What a writer fills into its record's templates: the base URL, the trimmed key and the trimmed model,
// and the time of writing.
struct ProfileValues {
  std::string base_url;
  std::string key;
  std::string model;
  std::string now = iso_time_now();
  // The user chose to replace a file Orvane cannot edit in place (its old content is in the history).
  bool replace_unreadable = false;
};

// How the step reads its file: the dialect its record names, and whether it may replace an unreadable one.
inline ReadAs read_as(const FileAt& file, const ProfileValues& values) {
  return {file.json, values.replace_unreadable};
}

// `base_url` without trailing "/" and then without one final "/v1": the root that Anthropic-style and
// Google-style clients append their own API paths to.
std::string without_v1_suffix(std::string_view base_url);
// The text after the last "/" of `model`, or all of it when it has no "/".
std::string short_model_name(std::string_view model);

// `text` with {key}, {model}, {short_model}, {base}, {base_root}, {base_no_slash} and {now} filled in,
// in one pass: a filled-in value is never read again. Other braces stay as they are. `quote` is applied
// to each filled-in value.
std::string fill_in(std::string_view text, const ProfileValues& values,
                    std::string (*quote)(std::string_view) = nullptr);
// A JSON template parsed and filled in, in every string and member name.
Json fill_in_json(std::string_view json, const ProfileValues& values);

// Runs the record's writer steps in order; the first failure that counts ends it. Nothing is recorded
// in the history here (apply_tool_profile does that). "不支持的工具" when the tool has no writer. The step
// that failed is given in `failed` when asked for.
WriteResult write_profile(const ToolRecord& record, const ProfileValues& values,
                          const FileEdit** failed = nullptr);
WriteResult write_profile(std::string_view tool_id, const std::string& base_url, const std::string& key,
                          const std::string& model);

// file_edits.cpp: the kinds that edit one file of a plain format.
WriteResult edit_json(const FileEdit& edit, const ProfileValues& values);
WriteResult edit_toml(const FileEdit& edit, const ProfileValues& values);
WriteResult edit_yaml(const FileEdit& edit, const ProfileValues& values);
WriteResult edit_env(const FileEdit& edit, const ProfileValues& values);
// model_entries.cpp: our entry in a list the user shares with us.
WriteResult edit_model_entry(const FileEdit& edit, const ProfileValues& values);
WriteResult edit_gateway_library(const FileEdit& edit, const ProfileValues& values);
// cli_config_set.cpp: the tool's own command line.
WriteResult run_config_set(const ToolRecord& record, const FileEdit& edit, const ProfileValues& values);
// shared_lists.cpp: templates merged into JSON and YAML files around the lists the user shares with us.
WriteResult edit_json_entries(const FileEdit& edit, const ProfileValues& values);
WriteResult edit_yaml_entries(const FileEdit& edit, const ProfileValues& values);
// rc_block.cpp: our lines in a shell-like configuration file.
WriteResult edit_rc_block(const FileEdit& edit, const ProfileValues& values);

}  // namespace orvane
