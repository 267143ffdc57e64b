// The contents a tool's history entries name, each kept once under its SHA-256 in the tool's history
// folder: "objects/<hash>" whole, or "objects/<hash>.delta" against another content kept whole (a
// start-up file of tens of megabytes whose repair changed one line costs a few bytes more, not a copy).
// Files 0600, written through a temporary name, so a content is there whole or not at all.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orvane {

namespace fs = std::filesystem;

// 64 lower-case hex digits: the only names a content may have.
bool is_content_hash(std::string_view text);

class ContentStore {
 public:
  explicit ContentStore(fs::path dir) : dir_(std::move(dir)) {}

  // Keeps `bytes` under `hash` unless it is kept already. With `base`, the hash of a content of the same
  // file kept whole, a large content that differs from it in a few lines is kept as a delta. The failure
  // is the errno.
  std::expected<void, int> keep(std::string_view hash, std::string_view bytes, std::string_view base = {}) const;
  bool has(std::string_view hash) const;
  // The bytes kept under `hash`; none when they are missing or do not match the hash.
  std::optional<std::string> load(std::string_view hash) const;
  // Removes every content that is not in `used` nor the base of a delta in `used`, and temporary files
  // left by a process that died while writing.
  void sweep(const std::set<std::string>& used) const;

 private:
  fs::path dir_;
  std::optional<std::string> read_whole(std::string_view hash) const;
  std::optional<std::string> base_of(std::string_view hash) const;
  std::expected<void, int> write(const fs::path& path, std::string_view header, std::string_view bytes) const;
};

}  // namespace orvane
