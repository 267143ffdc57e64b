// Whether a catalogue tool is installed on this machine, and where.
#pragma once

#include <optional>
#include <string>

#include "catalogue/catalogue.h"

namespace orvane {

struct Detection {
  bool installed = false;
  std::optional<std::string> location;  // present exactly when installed
  bool on_search_path = false;           // found by the command's name on this process's PATH
  bool chosen = false;                   // at the path the user chose for the tool (chosen_paths.h)
  std::optional<std::string> chosen_missing;  // the path the user chose, which no longer exists
};

// The path the user chose, when there is one: the tool is there, or it is not installed (the chosen path
// is then reported as missing, and no other place is tried). Otherwise the command on PATH, then the
// record's own locations, then (command-line tools and agents) the folders of the version managers and
// per-user package managers.
Detection detect_installed(const ToolDescriptor& tool);

}  // namespace orvane
