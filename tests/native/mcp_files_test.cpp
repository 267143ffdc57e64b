// MCP servers written through to every tool that keeps them: from an empty home and from real-looking
// files with other settings and a server the user added by hand, adding, switching off and removing a
// server of Orvane's list changes only that server's entry, the file still parses, and the history puts
// back each step.
#include <gtest/gtest.h>

#include <sstream>

#include <toml++/toml.h>

#include "catalogue/tool_records.h"
#include "history/history_store.h"
#include "history/restore_config.h"
#include "mcp/mcp_changes.h"
#include "mcp/mcp_entries.h"
#include "mcp/mcp_files.h"
#include "mcp/mcp_store.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

using test::ProfileHome;

// The whole document as JSON: TOML through toml++, so both kinds compare the same way.
std::optional<Json> parsed(const McpPlace& place, const std::string& text) {
  if (place.kind == McpPlace::Kind::json_map) return parse_json(text);
  try {
    std::ostringstream json;
    json << toml::json_formatter{toml::parse(text)};
    return parse_json(json.str());
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

std::string key_path_text(const McpPlace& place) {
  std::string out;
  for (std::string_view key : place.key) out += (out.empty() ? "" : ".") + std::string(key);
  return out;
}

McpServer hand_added() {
  McpServer s;
  s.name = "manual";
  s.command = "uvx";
  s.args = {"manual-server", "--root", "/srv"};
  s.env = {{"MANUAL_TOKEN", "hand-0000"}};
  return s;
}

// A real-looking file of the tool: its own settings around the servers, and one server added by hand.
std::string seeded_file(const McpPlace& place) {
  if (place.kind == McpPlace::Kind::toml_tables)
    return "# my settings\nmodel = \"gpt-5.5\"   # chosen by hand\n\n[" + key_path_text(place) +
           ".manual]\ncommand = \"uvx\"\nargs = [\"manual-server\", \"--root\", \"/srv\"]\nstartup_timeout_sec = 20\n\n[" +
           key_path_text(place) + ".manual.env]\nMANUAL_TOKEN = \"hand-0000\"\n\n[profiles.work]\nmodel = \"o3\"\n";
  Json document = {{"theme", "dark"}, {"numStartups", 41}, {"projects", {{"/home/me/src", {{"allowedTools", {"Bash"}}}}}}};
  Json* servers = &document;
  for (std::string_view key : place.key) servers = &(*servers)[std::string(key)];
  (*servers)["manual"] = entry_for(place, hand_added());
  return document.dump(4);
}

McpServer stdio_server() {
  McpServer s;
  s.name = "orv-files";
  s.command = "npx";
  s.args = {"-y", "@scope/files-server", "/home/me/docs"};
  s.env = {{"FILES_TOKEN", "sk-files-123456"}};
  return s;
}

McpServer http_server() {
  McpServer s;
  s.name = "orv-web";
  s.transport = McpTransport::http;
  s.url = "https://mcp.example.com/mcp";
  s.headers = {{"Authorization", "Bearer web-987654"}};
  return s;
}

Json definition(const McpServer& server, const std::string& tool_id) {
  Json json = server_json(server);
  json["tools"] = {tool_id};
  return json;
}

struct Step {
  std::string action;
  std::string before;  // the file before this step ("<missing>" when absent)
};

class McpFilesTest : public ::testing::TestWithParam<bool> {
 protected:
  ProfileHome home;
  test::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
};

// The entries of the tool's file, or a failure of the test.
std::map<std::string, Json> entries_of(const McpPlace& place) {
  auto entries = read_mcp_entries(place);
  EXPECT_TRUE(entries) << (entries ? "" : entries.error());
  return entries ? *entries : std::map<std::string, Json>{};
}

TEST_P(McpFilesTest, OnlyTheManagedServerChangesInEveryTool) {
  const bool seeded = GetParam();
  ASSERT_GE(mcp_tool_records().size(), 7u);
  for (const ToolRecord* record : mcp_tool_records()) {
    SCOPED_TRACE(std::string(record->id));
    const McpPlace& place = *record->mcp;
    if (!place.extra.empty()) {
      ASSERT_TRUE(parse_json(place.extra).value_or(Json()).is_object()) << place.extra;
    }
    ASSERT_TRUE(place.untyped_url == "http" || place.untyped_url == "sse") << place.untyped_url;
    auto path = mcp_file_path(place);
    ASSERT_TRUE(path);
    const std::string relative = std::filesystem::relative(*path, home.path()).string();
    if (seeded) home.write(relative, seeded_file(place));
    const std::string original = home.read(relative);
    const std::optional<Json> original_document = parsed(place, original);
    if (seeded) {
      ASSERT_TRUE(original_document);
    }

    // Every file, after every step: parses, keeps the hand-added server and every other setting.
    auto check_rest = [&](const std::vector<std::string>& ours) {
      const std::string text = home.read(relative);
      std::optional<Json> document = parsed(place, text);
      ASSERT_TRUE(document) << text;
      std::map<std::string, Json> entries = entries_of(place);
      for (const std::string& name : ours) {
        ASSERT_TRUE(entries.contains(name)) << name << " missing in\n" << text;
        auto read_back = server_from_entry(place, name, entries[name]);
        ASSERT_TRUE(read_back);
        EXPECT_TRUE(same_definition(*read_back, name == "orv-web" ? http_server() : stdio_server())) << text;
        entries.erase(name);
      }
      if (!seeded) {
        EXPECT_TRUE(entries.empty()) << text;
        return;
      }
      ASSERT_EQ(entries.size(), 1u) << text;
      auto manual = server_from_entry(place, "manual", entries["manual"]);
      ASSERT_TRUE(manual);
      EXPECT_TRUE(same_definition(*manual, hand_added())) << text;
      // Other settings: the document less our entries equals the original.
      Json rest = *document;
      Json* servers = &rest;
      for (std::string_view key : place.key) servers = &(*servers)[std::string(key)];
      for (const std::string& name : ours) servers->erase(name);
      EXPECT_EQ(rest, *original_document) << text;
    };

    std::vector<Step> steps;
    auto step = [&](const std::string& action, auto&& change) {
      steps.push_back({action, home.read(relative)});
      auto done = change();
      ASSERT_TRUE(done) << action << ": " << done.error();
    };

    step("add stdio", [&] { return add_mcp_server(definition(stdio_server(), std::string(record->id))); });
    check_rest({"orv-files"});
    step("add http", [&] { return add_mcp_server(definition(http_server(), std::string(record->id))); });
    check_rest({"orv-files", "orv-web"});
    step("switch off", [&] { return switch_mcp_server("orv-files", std::string(record->id), false); });
    check_rest({"orv-web"});
    step("switch on", [&] { return switch_mcp_server("orv-files", std::string(record->id), true); });
    check_rest({"orv-files", "orv-web"});
    step("remove", [&] { return remove_mcp_server("orv-web"); });
    check_rest({"orv-files"});
    step("remove last", [&] { return remove_mcp_server("orv-files"); });
    check_rest({});
    if (seeded && place.kind == McpPlace::Kind::json_map) {
      // The pretty form the file was given back holds exactly what the user had.
      EXPECT_EQ(parsed(place, home.read(relative)), original_document);
    }

    // Restoring each step's entry, newest first, puts back what the file held before that step.
    std::vector<HistoryEntry> entries = load_entries(std::string(record->id));
    ASSERT_EQ(entries.size(), steps.size()) << "one history entry per change of the file";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Step& undone = steps[steps.size() - 1 - i];
      ASSERT_TRUE(restore_config(entries[i].id, false)) << undone.action;
      EXPECT_EQ(home.read(relative), undone.before) << undone.action;
    }
    ASSERT_TRUE(save_mcp_servers({}));
    std::filesystem::remove(*path);
  }
}

INSTANTIATE_TEST_SUITE_P(EmptyAndSeededHomes, McpFilesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Seeded" : "Empty"; });

}  // namespace
}  // namespace orvane
