// History folders of the first layout: one record per entry with the files' bytes in base64
// ("<id>.json") and what they held afterwards ("<id>.after.json"). They are converted once into the
// index and the content store.
#pragma once

#include <filesystem>
#include <vector>

#include "history/history_objects.h"
#include "history/history_store.h"

namespace orvane {

bool has_legacy_records(const std::filesystem::path& dir);
// The folder's entries read from its records, their contents kept in `store`; unreadable records are
// skipped.
std::vector<HistoryEntry> convert_legacy_folder(const std::filesystem::path& dir, const ContentStore& store);
// Removes the records once their entries are in the index.
void remove_legacy_records(const std::filesystem::path& dir);

}  // namespace orvane
