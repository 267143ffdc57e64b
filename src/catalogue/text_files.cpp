// UTF-8 checks and whole-file text reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/probe.h"

namespace orvane {
namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 with `bad` set to how many bytes form the
// maximal invalid subpart (replaced by one U+FFFD).
size_t sequence_length(std::string_view s, size_t i, size_t& bad) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  bad = 1;
  if (b < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF)
    length = 2;
  else if (b == 0xE0)
    length = 3, low = 0xA0;
  else if (b == 0xED)
    length = 3, high = 0x9F;
  else if (b >= 0xE1 && b <= 0xEF)
    length = 3;
  else if (b == 0xF0)
    length = 4, low = 0x90;
  else if (b >= 0xF1 && b <= 0xF3)
    length = 4;
  else if (b == 0xF4)
    length = 4, high = 0x8F;
  else
    return 0;
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return 0;
    unsigned char c = byte(i + k);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
    bad = k + 1;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0, bad = 0; i < bytes.size();) {
    size_t n = sequence_length(bytes, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0, bad = 0; i < bytes.size();) {
    if (size_t n = sequence_length(bytes, i, bad)) {
      text.append(bytes.substr(i, n));
      i += n;
    } else {
      text.append("\xEF\xBF\xBD");
      i += bad;
    }
  }
  return text;
}

std::expected<std::optional<RegularFile>, int> read_regular_file(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one forever. The type is checked
  // on the open descriptor, so nothing can be swapped in between the check and the read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return std::unexpected(errno);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error_number = errno;
    ::close(fd);
    return std::unexpected(error_number);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error_number = errno;
      ::close(fd);
      return std::unexpected(error_number);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return RegularFile{std::move(bytes), static_cast<unsigned>(st.st_mode & 07777)};
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  auto file = read_regular_file(path);
  if (!file || !*file || !is_valid_utf8((*file)->bytes)) return std::nullopt;
  return std::move((*file)->bytes);
}

}  // namespace orvane
