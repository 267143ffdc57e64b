// A profile apply with its change recorded in the history, against the same writer without it.
//   build/bench/history_bench [ROUNDS]
// Rounds alternate between the two, so both see the same disk; the figure is the ratio of the medians.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "history/config_history.h"
#include "profiles/apply_profile.h"
#include "profiles/writers.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Tool {
  const char* id;
  std::vector<std::pair<const char*, const char*>> files;  // real-looking content to start from
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename F>
double millis(F&& f) {
  auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 200;
  std::string tmpl = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path root = tmpl, home = root / "home";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);

  const std::vector<Tool> tools = {
      {"codex",
       {{".codex/config.toml",
         "# mine\nmodel = \"o3\"\n\n[projects.\"/home/me/src\"]\ntrust_level = \"trusted\"\n"},
        {".codex/auth.json", "{\"OPENAI_API_KEY\": \"sk-old\"}"}}},
      {"nanobot",
       {{".nanobot/config.json", "{\"channels\": {\"telegram\": {}}}"}}},
  };
  std::printf("profile apply with history vs without (%d rounds each, medians; goal ratio <= 1.3)\n", rounds);
  for (const Tool& tool : tools) {
    for (const auto& [relative, text] : tool.files) {
      fs::create_directories((home / relative).parent_path());
      std::ofstream(home / relative) << text;
    }
    const std::vector<fs::path> files = orvane::profile_files(tool.id).value();
    const std::string base = orvane::settings::relay_base_url;
    std::vector<double> with, without;
    for (int i = 0; i < rounds; ++i) {
      const std::string model = "gpt-5." + std::to_string(i % 7);  // every round changes the files
      without.push_back(millis([&] { (void)orvane::write_profile(tool.id, base, "sk-bench-1234", model); }));
      with.push_back(millis([&] {
        (void)orvane::with_config_history({tool.id, "接入澄岚中转", model, "relay"}, files,
                                          [&] { return orvane::write_profile(tool.id, base, "sk-bench-1234", model); });
      }));
    }
    double w = median(with), wo = median(without);
    std::printf("%-8s with history %.3f ms, without %.3f ms, ratio %.2f\n", tool.id, w, wo, w / wo);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
