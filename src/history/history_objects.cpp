/*
 * Keeps file contents in one folder, each named by the SHA-256 hash of its bytes. keep writes a
 * content whole, or, for a large content with a base hash given, as a ".delta" file whose header
 * names the base. load rebuilds a content and checks it against its hash. sweep deletes what the
 * given hashes no longer name. Every write goes to a temporary file that is then renamed into
 * place.
 */
#include "history/history_objects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "catalogue/probe.h"
#include "history/history_delta.h"
#include "profiles/file_helpers.h"
#include "history/sha256.h"

namespace orvane {
namespace {

constexpr std::string_view kDeltaSuffix = ".delta";
// A delta file starts with this, the 64-digit base hash and a newline; the delta itself follows.
constexpr std::string_view kDeltaHeader = "orvane-delta 1 ";
// Contents below this size are kept whole: a delta would save little.
constexpr size_t kDeltaFrom = 64 * 1024;

}  // namespace

bool is_content_hash(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::expected<void, int> ContentStore::write(const fs::path& path, std::string_view header, std::string_view bytes) const {
  // The store folder is made on first use; one already there is fine.
  if (::mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno);
  std::string temp = (dir_ / ".tmp-XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::unexpected(errno);
  int error = 0;
  // EIO is reported when errno holds no code after a failed step.
  if (::fchmod(fd, 0600) != 0 || !write_all(fd, header) || !write_all(fd, bytes)) error = errno ? errno : EIO;
  if (::close(fd) != 0 && error == 0) error = errno;
  // rename replaces the name in one step, so a reader finds the whole content or none.
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) return {};
  ::unlink(temp.c_str());
  return std::unexpected(error);
}

bool ContentStore::has(std::string_view hash) const {
  // A name that is not a hash is never looked up, so no path outside the store is formed from it.
  if (!is_content_hash(hash)) return false;
  const std::string name(hash);
  struct stat st;
  return ::lstat((dir_ / name).c_str(), &st) == 0 || ::lstat((dir_ / (name + std::string(kDeltaSuffix))).c_str(), &st) == 0;
}

std::expected<void, int> ContentStore::keep(std::string_view hash, std::string_view bytes, std::string_view base) const {
  if (!is_content_hash(hash)) return std::unexpected(EINVAL);
  // A hash always names the same bytes, so a content already kept, whole or as a delta, is not
  // written again.
  if (has(hash)) return {};
  // Only contents of at least kDeltaFrom bytes get a delta, and only against a different base that
  // can be read whole; when the base is missing or make_delta declines, the content is written
  // whole.
  if (bytes.size() >= kDeltaFrom && is_content_hash(base) && base != hash) {
    if (auto whole = read_whole(base))
      if (auto delta = make_delta(*whole, bytes))
        return write(dir_ / (std::string(hash) + std::string(kDeltaSuffix)), std::string(kDeltaHeader) + std::string(base) + "\n", *delta);
  }
  return write(dir_ / std::string(hash), "", bytes);
}

std::optional<std::string> ContentStore::read_whole(std::string_view hash) const {
  auto file = read_regular_file(dir_ / std::string(hash));
  // Reads the whole form only; a missing file or one that is not a regular file gives none.
  if (!file || !*file) return std::nullopt;
  return std::move((*file)->bytes);
}

std::optional<std::string> ContentStore::base_of(std::string_view hash) const {
  auto file = read_regular_file(dir_ / (std::string(hash) + std::string(kDeltaSuffix)));
  if (!file || !*file || !(*file)->bytes.starts_with(kDeltaHeader)) return std::nullopt;
  // The 64 characters right after the header text; anything but a hash there yields none.
  std::string base = (*file)->bytes.substr(kDeltaHeader.size(), 64);
  return is_content_hash(base) ? std::optional(base) : std::nullopt;
}

std::optional<std::string> ContentStore::load(std::string_view hash) const {
  if (!is_content_hash(hash)) return std::nullopt;
  std::optional<std::string> bytes = read_whole(hash);
  if (!bytes) {
    auto file = read_regular_file(dir_ / (std::string(hash) + std::string(kDeltaSuffix)));
    if (!file || !*file) return std::nullopt;
    std::string_view text = (*file)->bytes;
    // Header text, 64 hash digits and a newline: 15 + 65 = 80 bytes before the delta.
    const size_t header = kDeltaHeader.size() + 65;
    if (text.size() < header || !text.starts_with(kDeltaHeader) || text[header - 1] != '\n') return std::nullopt;
    const std::string base(text.substr(kDeltaHeader.size(), 64));
    // The base is read in its whole form only, matching keep, which builds deltas only against a
    // base it can read whole.
    std::optional<std::string> whole = is_content_hash(base) ? read_whole(base) : std::nullopt;
    if (!whole) return std::nullopt;
    bytes = apply_delta(*whole, text.substr(header));
  }
  // Whole or rebuilt, the bytes must hash to their name, so a damaged file or wrong base yields
  // none rather than wrong content.
  if (!bytes || sha256_hex(*bytes) != hash) return std::nullopt;
  return bytes;
}

void ContentStore::sweep(const std::set<std::string>& used) const {
  // The bases of used deltas are kept as well, even when no entry names them any more.
  std::set<std::string> kept = used;
  for (const std::string& hash : used)
    if (auto base = base_of(hash)) kept.insert(*base);
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A delta counts under its hash, so it is kept or removed with it; any other name outside the
    // kept set, temporary files included, is removed.
    if (name.ends_with(kDeltaSuffix)) name.resize(name.size() - kDeltaSuffix.size());
    if (!kept.contains(name)) ::unlink(it->path().c_str());
  }
}

}  // namespace orvane
