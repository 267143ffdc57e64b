// Test fixtures: temporary folders, environment changes that undo themselves, fake executables.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::test {

namespace fs = std::filesystem;

// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Sets (or, with nullopt, unsets) one environment variable and restores the old value on destruction.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A temporary HOME and a folder of fake programs that is the whole PATH, so that nothing this machine has
// installed is found. Orvane's own data (the change history) goes under that HOME too.
struct FakeHome {
  TempDir home, bin;
  ScopedEnv home_env{"HOME", home.path().string()};
  ScopedEnv path_env{"PATH", bin.path().string()};
  ScopedEnv data_env{"XDG_DATA_HOME", std::nullopt};
};

// Writes `text` to `path`, creating parent directories.
void write_file(const fs::path& path, const std::string& text);
// Reads a whole file; empty optional when it cannot be read.
std::optional<std::string> read_file(const fs::path& path);
// The permission bits of `path` (a symlink is followed); 0 when it has none.
unsigned mode_of(const fs::path& path);
// A port on loopback where nothing listens: one the system just handed out and took back.
int closed_loopback_port();
// Writes an executable shell script `dir/name` whose body is `script` (a "#!/bin/sh" line is prepended).
fs::path write_fake_executable(const fs::path& dir, const std::string& name, const std::string& script);

// Node.js on the PATH the tests were started with (looked up before any test narrows PATH to its fake
// programs), for the stand-in tools and the MCP test server; none when it is not installed.
extern const std::optional<std::string> kNode;
// The MCP server the tests start with Node.js (stdio, or HTTP and SSE with its flags).
extern const std::string kMcpTestServer;

}  // namespace orvane::test
