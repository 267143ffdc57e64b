// The status scan: for every catalogue tool, whether and where it is installed, its configuration file,
// model, route, version and one status text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command.h"

namespace orvane {

struct ToolStatus {
  std::string id;
  std::string name;
  std::string category;
  bool installed = false;
  std::optional<std::string> installed_path;
  std::string config_path;  // "" when the tool has none
  std::optional<std::string> version;
  std::string current_model;
  bool configured = false;  // installed, and its configuration points at the relay or the vendor
  // Why the configuration file does not parse ("第 N 行：" and the parser's reason); "" when it parses.
  std::string config_error;
  bool no_model_config = false;
  bool has_official = false;
  std::string status_text;
  std::optional<std::string> chosen_path;  // the executable the user chose, if any
  bool chosen_path_missing = false;        // that executable is no longer there
};

struct RuntimeState {
  std::string relay_base_url;
  std::vector<ToolStatus> tools;  // catalogue order
};

// Reads the machine afresh; never fails. Version probes of different tools run concurrently.
RuntimeState scan_tools();

// JSON forms, members in the order the page expects.
Value to_json(const ToolStatus& status);
Value to_json(const RuntimeState& state);

}  // namespace orvane
