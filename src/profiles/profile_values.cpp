// Filling a record's templates with the values of one profile, and running its writer steps.
#include <time.h>

#include <chrono>
#include <cstdio>

#include "catalogue/tool_records.h"
#include "profiles/writers.h"

namespace orvane {

std::string without_v1_suffix(std::string_view base_url) {
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  if (base_url.ends_with("/v1")) base_url.remove_suffix(3);
  return std::string(base_url);
}

std::string short_model_name(std::string_view model) {
  std::size_t slash = model.rfind('/');
  return std::string(slash == std::string_view::npos ? model : model.substr(slash + 1));
}

namespace {

// The key as a literal for a tool that expands "$NAME" and a leading "!command" in it: "$" doubled, a
// leading "!" written "$!".
std::string key_literal(std::string_view key) {
  std::string out;
  for (char c : key) out += c == '$' ? std::string("$$") : std::string(1, c);
  if (out.starts_with('!')) out.insert(0, "$");
  return out;
}

}  // namespace

std::string iso_time_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const long millis = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03ldZ", text, millis);
  return out;
}

std::string fill_in(std::string_view text, const ProfileValues& values,
                    std::string (*quote)(std::string_view)) {
  std::string no_slash = values.base_url;
  while (no_slash.ends_with('/')) no_slash.pop_back();
  const std::pair<std::string_view, std::string> fields[] = {
      {"{key}", values.key},
      {"{model}", values.model},
      {"{short_model}", short_model_name(values.model)},
      {"{base}", values.base_url},
      {"{base_root}", without_v1_suffix(values.base_url)},
      {"{base_no_slash}", no_slash},
      {"{now}", values.now},
      {"{key_literal}", key_literal(values.key)},
  };
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    bool filled = false;
    if (text[at] == '{')
      for (const auto& [name, value] : fields)
        if (text.substr(at).starts_with(name)) {
          out += quote ? quote(value) : value;
          at += name.size();
          filled = true;
          break;
        }
    if (!filled) out += text[at++];
  }
  return out;
}

namespace {

Json filled(const Json& node, const ProfileValues& values) {
  if (node.is_string()) return fill_in(node.get<std::string>(), values);
  if (node.is_array()) {
    Json out = Json::array();
    for (const Json& item : node) out.push_back(filled(item, values));
    return out;
  }
  if (node.is_object()) {
    Json out = Json::object();
    for (const auto& [name, item] : node.items()) out[fill_in(name, values)] = filled(item, values);
    return out;
  }
  return node;
}

WriteResult run_edit(const ToolRecord& record, const FileEdit& edit, const ProfileValues& values) {
  switch (edit.kind) {
    case FileEdit::Kind::json_merge:
      return edit_json(edit, values);
    case FileEdit::Kind::toml_set:
      return edit_toml(edit, values);
    case FileEdit::Kind::yaml_set:
      return edit_yaml(edit, values);
    case FileEdit::Kind::env_set:
      return edit_env(edit, values);
    case FileEdit::Kind::model_entry:
      return edit_model_entry(edit, values);
    case FileEdit::Kind::gateway_library:
      return edit_gateway_library(edit, values);
    case FileEdit::Kind::cli_config_set:
      return run_config_set(record, edit, values);
    case FileEdit::Kind::json_entries:
      return edit_json_entries(edit, values);
    case FileEdit::Kind::yaml_entries:
      return edit_yaml_entries(edit, values);
    case FileEdit::Kind::rc_block:
      return edit_rc_block(edit, values);
  }
  return std::unexpected(std::string("不支持的工具"));
}

}  // namespace

Json fill_in_json(std::string_view json, const ProfileValues& values) {
  // The templates are part of the program; a test parses every one of them.
  return filled(Json::parse(json), values);
}

WriteResult write_profile(const ToolRecord& record, const ProfileValues& values, const FileEdit** failed) {
  if (record.writer.empty()) return std::unexpected(std::string("不支持的工具"));
  for (const FileEdit& edit : record.writer)
    if (auto done = run_edit(record, edit, values); !done && !edit.best_effort) {
      if (failed) *failed = &edit;
      return done;
    }
  return {};
}

WriteResult write_profile(std::string_view tool_id, const std::string& base_url, const std::string& key,
                          const std::string& model) {
  const ToolRecord* record = find_record(tool_id);
  if (!record) return std::unexpected(std::string("不支持的工具"));
  return write_profile(*record, {base_url, key, model});
}

}  // namespace orvane
