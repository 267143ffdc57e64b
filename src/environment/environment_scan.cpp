/*
 * Finds each known runtime's executable, asks it for its version and, for Node.js, compares that
 * version against the strictest minimum any tool record demands. scan_runtime does the work for
 * one record; scan_environments and detect_runtime feed it the whole table or one id, and to_json
 * turns the result into the page's object. Version text is parsed leniently, with leading v's and
 * missing parts allowed.
 */
#include "environment/environment_scan.h"

#include <charconv>
#include <cstdint>

#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "catalogue/version_managers.h"
#include "catalogue/version_probe.h"
#include "environment/runtimes.h"

namespace orvane {
namespace {

std::string_view first_line(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

// A non-empty unsigned decimal number, an optional leading "+" allowed.
std::optional<unsigned long> parse_number(std::string_view text) {
  text = trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars on empty text fails too, but the empty check makes "+" alone give none explicitly.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

EnvStatus scan_runtime(const RuntimeRecord& record) {
  EnvStatus status{std::string(record.id),
                   std::string(record.name),
                   std::string(record.note),
                   false,
                   std::nullopt,
                   record.can_install,
                   false,
                   {},
                   !record.unix_candidates.empty()};
  auto location = find_executable(record.command, record.aliases, record.unix_candidates);
  // Version managers are asked only when the usual search finds nothing and the record is marked
  // version_managed.
  if (!location && record.version_managed)
    if (auto found = find_in_version_managers(record.command)) location = lossy_utf8(found->native());
  status.installed = location.has_value();
  if (record.id == "node") status.least_version = strictest_node_need();
  if (!location) return status;
  status.version = probe_version(*location, record.version_argument);
  // Judged on the Node.js that was found and whose version the page shows.
  if (record.id == "node" && status.version)
    if (auto version = parse_node_version(*status.version))
      status.outdated = *version < parse_node_version(status.least_version).value_or(NodeVersion{});
  return status;
}

}  // namespace

std::optional<std::string> probe_version(const std::string& location, std::string_view argument) {
  auto run = run_with_time_limit({location, std::string(argument)}, 4);
  if (!run) return std::nullopt;
  // Standard output is tried first, then standard error, so a version printed on either stream is
  // found.
  for (const std::string* stream : {&run->out, &run->err}) {
    std::string text = lossy_utf8(*stream);
    std::string_view line = trim(first_line(text));
    if (!line.empty()) return std::string(line);
  }
  return std::nullopt;
}

std::optional<NodeVersion> parse_node_version(std::string_view text) {
  text = trim(text);
  while (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
  size_t dot = text.find('.');
  auto major = parse_number(text.substr(0, dot));
  if (!major) return std::nullopt;
  NodeVersion version{*major, 0, 0};
  if (dot != std::string_view::npos) {
    std::string_view rest = text.substr(dot + 1);
    const size_t next = rest.find('.');
    if (auto minor = parse_number(rest.substr(0, next))) {
      version.minor = *minor;
      if (next != std::string_view::npos)
        if (auto patch = parse_number(rest.substr(next + 1, rest.find('.', next + 1) - next - 1))) version.patch = *patch;
    }
  }
  return version;
}

std::string_view strictest_node_need() {
  std::string_view strictest;
  for (const ToolRecord& record : tool_records()) {
    if (record.runtime.runtime != "node") continue;
    auto least = parse_node_version(record.runtime.least_version);
    // The record's own text is kept, not the parsed value, and records whose text does not parse
    // are skipped: "20" and "24.16" give "24.16".
    if (least && (strictest.empty() || *least > *parse_node_version(strictest))) strictest = record.runtime.least_version;
  }
  return strictest;
}

std::optional<NodeVersion> node_version() {
  auto node = detect_runtime("node");
  if (!node || !node->version) return std::nullopt;
  return parse_node_version(*node->version);
}

std::optional<EnvStatus> detect_runtime(std::string_view id) {
  auto record = find_runtime(id);
  if (!record) return std::nullopt;
  return scan_runtime(*record);
}

std::vector<EnvStatus> scan_environments() {
  std::vector<EnvStatus> statuses;
  for (const RuntimeRecord& record : runtime_table()) statuses.push_back(scan_runtime(record));
  return statuses;
}

Value to_json(const EnvStatus& s) {
  Value v = Value::object();
  v["id"] = s.id;
  v["name"] = s.name;
  v["note"] = s.note;
  v["installed"] = s.installed;
  v["version"] = s.version ? Value(*s.version) : Value(nullptr);
  v["canInstall"] = s.can_install;
  v["outdated"] = s.outdated;
  // An empty need is sent as null rather than an empty string.
  v["leastVersion"] = s.least_version.empty() ? Value(nullptr) : Value(s.least_version);
  v["neededHere"] = s.needed_here;
  return v;
}

}  // namespace orvane
