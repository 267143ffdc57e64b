// The runtime scan behind the environment page, and the Node.js version that diagnosis reuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.h"

namespace orvane {

struct EnvStatus {
  std::string id;
  std::string name;
  std::string note;
  bool installed = false;
  std::optional<std::string> version;
  bool can_install = false;
  bool outdated = false;  // Node.js older than the strictest need of a tool record
  std::string least_version = {};  // that need ("24.16"); empty for other runtimes
  bool needed_here = true;  // false for a runtime of another system (winget here)
};

struct NodeVersion {
  unsigned long major = 0;
  unsigned long minor = 0;
  unsigned long patch = 0;
  auto operator<=>(const NodeVersion&) const = default;
};

// One record per runtime, in table order.
std::vector<EnvStatus> scan_environments();

// The scan of one runtime (the search path, its aliases, the usual install folders, then the version
// managers); diagnosis asks this too, so both always agree. None for an unknown id.
std::optional<EnvStatus> detect_runtime(std::string_view id);

// Runs the executable with one argument (4 seconds at most); the first line of its standard output, else
// of its standard error, trimmed; none when both are empty or the run gave no result.
std::optional<std::string> probe_version(const std::string& location, std::string_view argument);

// "v22.19.0" gives 22.19.0; a missing or non-numeric minor or patch part counts as 0.
std::optional<NodeVersion> parse_node_version(std::string_view text);
// The highest least Node.js version a tool record names ("24.16"); empty when none names one.
std::string_view strictest_node_need();

// The version of the Node.js that detect_runtime finds.
std::optional<NodeVersion> node_version();

Value to_json(const EnvStatus& status);

}  // namespace orvane
