/*
 * Makes the test scaffolding: temporary folders, environment variables set for a scope, small file
 * helpers, fake shell programs, and a loopback port with nothing listening on it. TempDir and
 * ScopedEnv undo their work in their destructors, so objects declared in order are undone in
 * reverse.
 */
#include "support/fixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "catalogue/probe.h"

namespace orvane::test {

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "orvane-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  // canonical resolves a symlinked temporary root, so the paths of this folder have no symlinked
  // parts.
  path_ = fs::canonical(tmpl);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are restored first so that a folder a test made read-only can still be
  // emptied. Errors are ignored through `ec`.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // The old value is saved before any change, so the destructor can restore it or unset the
  // variable if it was unset before.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value)
    setenv(name_.c_str(), value->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, while an empty file gives "".
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned mode_of(const fs::path& path) {
  struct stat st;
  // The mask keeps the permission, setuid, setgid and sticky bits: mode 0100644 gives 0644.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

int closed_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // Closing the socket gives the port back, so nothing listens on it until another socket takes
  // it.
  close(fd);
  return ntohs(address.sin_port);
}

fs::path write_fake_executable(const fs::path& dir, const std::string& name, const std::string& script) {
  fs::path path = dir / name;
  write_file(path, "#!/bin/sh\n" + script);
  // The permissions are replaced, not added: 0750, with nothing for others.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return path;
}

const std::optional<std::string> kNode = search_path("node");
const std::string kMcpTestServer = std::string(ORVANE_SOURCE_DIR) + "/tests/mcp/test-mcp-server.mjs";

}  // namespace orvane::test
