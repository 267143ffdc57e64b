// Every JSON file a record writes keeps the user's bytes: from a hand-formatted file (CRLF, 4-space and tab
// indents, no final newline, number spellings, escapes, comments where the tool reads them), an apply and
// an MCP add change only where our members go, and an MCP remove gives back the very same bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/tool_records.h"
#include "history/history_commands.h"
#include "history/history_store.h"
#include "mcp/mcp_changes.h"
#include "mcp/mcp_entries.h"
#include "mcp/mcp_files.h"
#include "profiles/writers.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

using test::ProfileHome;

// The user's own members, written by hand. `inner` goes last, as the text of the last member.
std::string hand_formatted(json_edit::Dialect dialect, const std::string& inner = "") {
  std::string text = "{\r\n    \"zeta\": 1.0,\r\n";
  if (dialect != json_edit::Dialect::strict) text += "    // the user's own note\r\n";
  text += "    \"big\": 1e3,\r\n\t\"name\": \"caf\\u00e9\",\r\n    \"nested\": {\"keep\": [1, 2], \"x\": -0.50}";
  if (!inner.empty()) text += ",\r\n" + inner;
  if (dialect == json_edit::Dialect::jsonc) text += ",";
  return text + "\r\n}";
}

bool only_crlf(const std::string& text) {
  std::size_t lf = std::count(text.begin(), text.end(), '\n');
  std::size_t crlf = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++crlf;
  return lf == crlf;
}

bool is_json_step(const FileEdit& edit) {
  return edit.kind == FileEdit::Kind::json_merge || edit.kind == FileEdit::Kind::json_entries ||
         edit.kind == FileEdit::Kind::model_entry;
}

TEST(JsonBytesKept, AnApplyAddsItsMembersAfterTheUsersOwn) {
  ProfileHome home;
  const ProfileValues values{test::relay_url(), "sk-test-1234567890", "gpt-5.5", "2026-12-01T08:30:00.000Z"};
  int files = 0;
  for (const ToolRecord& tool : tool_records()) {
    const ToolRecord* record = &tool;
    if (record->writer.empty()) continue;
    SCOPED_TRACE(std::string(record->id));
    std::map<fs::path, std::string> seeded;
    for (const FileEdit& edit : record->writer) {
      const FileAt* file = is_json_step(edit) ? &edit.file
                           : edit.kind == FileEdit::Kind::gateway_library ? &edit.index
                                                                          : nullptr;
      if (!file) continue;
      auto path = file_path(*file);
      ASSERT_TRUE(path);
      if (seeded.contains(*path)) continue;
      seeded[*path] = hand_formatted(file->json);
      test::write_file(*path, seeded[*path]);
    }
    if (seeded.empty()) continue;
    ASSERT_TRUE(write_profile(*record, values));
    for (const auto& [path, original] : seeded) {
      ++files;
      const std::string text = test::read_file(path).value_or("");
      const std::string users = original.substr(0, original.rfind("\r\n}"));
      ASSERT_TRUE(text.starts_with(users)) << path << "\n" << text;
      EXPECT_TRUE(text.substr(users.size()).starts_with(",\r\n") || text.substr(users.size()).starts_with("\r\n"))
          << text;
      EXPECT_TRUE(text.ends_with("\r\n}")) << text;
      EXPECT_TRUE(only_crlf(text)) << text;
      // Written again with the same values, nothing changes: no write at all.
      const auto before = fs::last_write_time(path);
      ASSERT_TRUE(write_profile(*record, values));
      EXPECT_EQ(test::read_file(path), text);
      EXPECT_EQ(fs::last_write_time(path), before);
    }
  }
  EXPECT_GE(files, 10);
}

// The servers of a tool's place, indented one step per key of its path, with the user's own server.
std::string servers_text(const McpPlace& place, std::string& manual_value) {
  manual_value = "{\"command\": \"uvx\",  \"args\": [\"manual-server\"]}";
  std::string indent = "    ";
  std::string open;
  std::string close;
  for (std::string_view key : place.key) {
    open += indent + "\"" + std::string(key) + "\": {\r\n";
    close = "\r\n" + indent + "}" + close;
    indent += "    ";
  }
  return open + indent + "\"manual\": " + manual_value + close;
}

TEST(JsonBytesKept, AnMcpAddTouchesOnlyItsEntryAndARemoveGivesTheBytesBack) {
  int places = 0;
  for (const ToolRecord* record : mcp_tool_records()) {
    const McpPlace& place = *record->mcp;
    if (place.kind != McpPlace::Kind::json_map) continue;
    SCOPED_TRACE(std::string(record->id));
    ProfileHome home;
    auto path = mcp_file_path(place);
    ASSERT_TRUE(path);
    std::string manual_value;
    const std::string original = hand_formatted(place.file.json, servers_text(place, manual_value));
    test::write_file(*path, original);
    const std::size_t manual_end = original.find(manual_value) + manual_value.size();

    Json server = {{"name", "orv-files"}, {"command", "npx"}, {"args", {"-y", "files"}},
                   {"env", {{"FILES_TOKEN", "sk-files-123456"}}}, {"tools", {record->id}}};
    auto added = add_mcp_server(server);
    ASSERT_TRUE(added) << added.error();
    const std::string text = test::read_file(*path).value_or("");
    EXPECT_TRUE(text.starts_with(original.substr(0, manual_end))) << text;
    EXPECT_TRUE(text.ends_with(original.substr(manual_end))) << text;
    EXPECT_TRUE(only_crlf(text)) << text;

    auto removed = remove_mcp_server("orv-files");
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(test::read_file(*path), original);
    ++places;
  }
  EXPECT_GE(places, 8);
}

// A large ~/.claude.json that gains one member: the history's diff of that file is a few lines, not the
// whole file removed and added again.
TEST(JsonBytesKept, TheHistoryDiffOfALargeFileShowsOnlyWhatChanged) {
  ProfileHome home;
  std::string state = "{\n  \"numStartups\": 812,\n  \"projects\": {\n";
  for (int p = 0; p < 400; ++p)
    state += "    \"/home/me/src/p" + std::to_string(p) + "\": {\"history\": [{\"display\": \"step\"}], \"z\": 1, \"a\": 2},\n";
  state += "    \"/tmp\": {}\n  }\n}\n";
  home.write(".claude.json", state);
  ASSERT_EQ(home.apply("claude", "sk-test-1234567890", "claude-sonnet-4-6"), "ok");
  Args args;
  args.values["entryId"] = load_entries(std::string("claude")).front().id;
  auto diff = config_history_diff_command(args);
  ASSERT_TRUE(diff);
  bool seen = false;
  for (const auto& file : *diff) {
    if (!file.value("path", "").ends_with(".claude.json")) continue;
    seen = true;
    const std::string text = file.value("diff", "");
    std::size_t changed = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      if (at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-')) ++changed;
    EXPECT_LE(changed, 6u) << text;  // the two file names, the last line's comma and the new member
    EXPECT_NE(text.find("+  \"hasCompletedOnboarding\": true"), std::string::npos) << text;
  }
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace orvane
