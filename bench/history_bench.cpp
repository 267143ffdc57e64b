// A profile apply with its change recorded in the history, against the same writer without it; then the
// history at the size of real files: a 5.6 MB ~/.claude.json with 50 entries on every writable tool, and
// the doctor on a 47 MB ~/.bashrc.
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
#include "catalogue/tool_records.h"
#include "diagnosis/diagnose.h"
#include "diagnosis/env_repair.h"
#include "history/config_history.h"
#include "history/history_commands.h"
#include "history/history_store.h"
#include "history/restore_config.h"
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

// Bytes under `dir`, files only.
std::uintmax_t bytes_under(const fs::path& dir) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  return total;
}

// The peak resident memory since the last reset, in MB (Linux).
double peak_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
double resident_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A heavy user's ~/.claude.json: projects with their histories, pretty JSON, `megabytes` long.
std::string big_claude_json(double megabytes) {
  std::string text = "{\n  \"numStartups\": 812,\n  \"projects\": {\n";
  for (int p = 0; text.size() < megabytes * 1e6; ++p) {
    text += "    \"/home/me/src/project-" + std::to_string(p) + "\": {\n      \"history\": [\n";
    for (int h = 0; h < 40; ++h)
      text += "        {\"display\": \"refactor the parser and run the tests again, step " + std::to_string(h) +
              "\", \"pastedContents\": {}},\n";
    text += "        {\"display\": \"done\"}\n      ]\n    },\n";
  }
  return text + "    \"/tmp\": {}\n  }\n}\n";
}

void real_sized_history(const fs::path& home) {
  std::printf("\nhistory with a 5.6 MB ~/.claude.json, 50 entries on each writable tool\n");
  std::ofstream(home / ".claude.json") << big_claude_json(5.6);
  // The first apply over the user's file: its diff shows the members written, not the whole file again.
  (void)orvane::apply_tool_profile("claude", "sk-bench-1234", "gpt-5.9", "relay");
  orvane::Args first_apply;
  first_apply.values["entryId"] = orvane::load_entries(std::string("claude")).front().id;
  std::size_t diff_bytes = 0, diff_lines = 0;
  if (auto diff = orvane::config_history_diff_command(first_apply))
    for (const auto& file : *diff) {
      const std::string text = file.value("diff", "");
      diff_bytes += text.size();
      for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-')) ++diff_lines;
    }
  std::printf("first claude apply over the 5.6 MB file: history diff %zu bytes, %zu changed lines (with the headers)\n",
              diff_bytes, diff_lines);
  std::vector<std::string> tools;
  for (const orvane::ToolRecord& record : orvane::tool_records())
    if (!record.writer.empty() && !record.windows_only) tools.emplace_back(record.id);
  double with_ms = 0, without_ms = 0;
  for (const std::string& tool : tools) {
    for (int i = 0; i < 50; ++i) {
      const std::string model = "gpt-5." + std::to_string(i % 2);
      if (tool == "claude" && i < 4) {  // the apply of the big file without history, for the ratio
        without_ms += millis([&] { (void)orvane::write_profile(tool, orvane::settings::relay_base_url, "sk-bench-1234", model); });
        with_ms += millis([&] { (void)orvane::apply_tool_profile(tool, "sk-bench-1234", model, "relay"); });
        continue;
      }
      (void)orvane::apply_tool_profile(tool, "sk-bench-1234", model, "relay");
    }
  }
  const fs::path history = home / "../data/orvane/history";
  std::uintmax_t distinct = 0;
  for (const auto& group : fs::directory_iterator(history))
    distinct += bytes_under(group.path() / "objects");
  std::printf("%zu tools; on disk %.1f MB, distinct contents %.1f MB, ratio %.2f (goal <= 3)\n", tools.size(),
              bytes_under(history) / 1e6, distinct / 1e6, double(bytes_under(history)) / double(distinct));
  std::printf("claude apply with history %.1f ms, without %.1f ms, ratio %.2f\n", with_ms / 4, without_ms / 4,
              with_ms / without_ms);
  const double at_rest = resident_mb();
  reset_peak();
  std::vector<double> list_ms;
  for (int i = 0; i < 5; ++i) list_ms.push_back(millis([] { (void)orvane::load_entries(std::string("claude")); }));
  const std::string oldest = orvane::load_entries(std::string("claude")).back().id;
  const std::string codex = orvane::load_entries(std::string("codex")).back().id;
  const double restore_ms = millis([&] { (void)orvane::restore_config(oldest, true); });
  const double small_ms = millis([&] { (void)orvane::restore_config(codex, true); });
  std::printf("listing one tool %.2f ms (goal <= 100), restore of the big entry %.1f ms, of a small Codex entry %.1f ms "
              "(goal <= 1000)\n",
              median(list_ms), restore_ms, small_ms);
  std::printf("memory above the program at rest while listing and restoring: %.1f MB (goal < 64)\n", peak_mb() - at_rest);
}

void big_start_up_file(const fs::path& home) {
  std::printf("\nthe doctor on a 47 MB ~/.bashrc\n");
  {
    std::ofstream bashrc(home / ".bashrc");
    std::string block;
    for (int i = 0; i < 1000; ++i)
      block += "alias g" + std::to_string(i) + "='git status --short'  # shortcut number " + std::to_string(i) + "\n";
    bashrc << "export OPENAI_API_KEY=sk-bench-big-0123456789\n";
    while (static_cast<double>(bashrc.tellp()) < 47e6) bashrc << block;
    bashrc << "export OPENAI_BASE_URL=http://old\n";
  }
  const fs::path history = home / "../data/orvane/history/other";
  const std::uintmax_t before = fs::exists(history) ? bytes_under(history) : 0;
  const double at_rest = resident_mb();
  reset_peak();
  const double diagnose_ms = millis([] { (void)orvane::diagnose_inner(std::string("codex")); });
  const double diagnose_peak = peak_mb() - at_rest;
  reset_peak();
  std::string answer;
  const double repair_ms = millis([&] {
    auto done = orvane::clear_env_variable("OPENAI_API_KEY", orvane::machine_env_places());
    answer = done ? *done : done.error();
  });
  std::printf("diagnose %.0f ms, %.0f MB; repair %.0f ms, %.0f MB (goals <= 2000 ms, <= 150 MB)\n", diagnose_ms,
              diagnose_peak, repair_ms, peak_mb() - at_rest);
  std::printf("history grew by %.1f MB for a %.1f MB file (goal: at most one copy)\n%s\n",
              (bytes_under(history) - before) / 1e6, fs::file_size(home / ".bashrc") / 1e6, answer.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure shows as soon as it is measured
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
  real_sized_history(home);
  setenv("SHELL", "/bin/sh", 1);  // the login shell the repair asks: one that does not read ~/.bashrc
  big_start_up_file(home);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
