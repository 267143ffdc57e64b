// The route and model that a history entry's tool file named before and after its change, for the list.
#pragma once

#include <string>

#include "history/history_store.h"

namespace orvane {

struct ProfileSummary {
  std::string route;  // "relay", "official" or "" when not recognised
  std::string model;  // "" when the file names none
};

// Read from the tool's main configuration file when the entry holds it (else its first file).
ProfileSummary summarise_entry(const HistoryEntry& entry, bool after);

}  // namespace orvane
