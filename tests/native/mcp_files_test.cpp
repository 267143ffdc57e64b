// MCP servers written through to every tool that keeps them: from an empty home and from real-looking
// files with other settings and a server the user added by hand, adding, switching off and removing a
// server of Orvane's list changes only that server's entry, the file still parses, and the history puts
// back each step.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <toml++/toml.h>

#include "catalogue/tool_records.h"
#include "formats/yaml_edit.h"
#include "formats/yaml_mapping.h"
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
  if (place.kind == McpPlace::Kind::yaml_list) {
    Json manual = {{std::string(place.name_key), "manual"}, {"connectionTimeout", 30}};
    manual.update(entry_for(place, hand_added()));
    Json document = {{"name", "Local Config"},
                     {"version", "1.0.0"},
                     {"schema", "v1"},
                     {"models", {{{"name", "mine"}, {"provider", "openai"}, {"model", "gpt-5.5"}, {"roles", {"chat"}}}}},
                     {"context", {{{"provider", "code"}}}}};
    Json* servers = &document;
    for (std::string_view key : place.key) servers = &(*servers)[std::string(key)];
    *servers = Json::array({manual});
    yaml_edit::Document yaml;
    EXPECT_TRUE(yaml_edit::assign(yaml, document));
    return "# my assistant\n" + yaml.text;
  }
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

McpServer stdio_definition() {
  McpServer s;
  s.name = "orv-files";
  s.command = "npx";
  s.args = {"-y", "@scope/files-server", "/home/me/docs"};
  s.env = {{"FILES_TOKEN", "sk-files-123456"}};
  return s;
}

// Streamable HTTP where the tool takes it, else SSE.
McpServer http_server(const McpPlace& place) {
  McpServer s;
  s.name = "orv-web";
  s.transport = place.http ? McpTransport::http : McpTransport::sse;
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
    const std::optional<Json> original_document = mcp_document(place, original);
    if (seeded) {
      ASSERT_TRUE(original_document);
    }

    // Every file, after every step: parses, keeps the hand-added server and every other setting.
    auto check_rest = [&](const std::vector<std::string>& ours) {
      const std::string text = home.read(relative);
      std::optional<Json> document = mcp_document(place, text);
      ASSERT_TRUE(document) << text;
      std::map<std::string, Json> entries = entries_of(place);
      for (const std::string& name : ours) {
        ASSERT_TRUE(entries.contains(name)) << name << " missing in\n" << text;
        auto read_back = server_from_entry(place, name, entries[name]);
        ASSERT_TRUE(read_back);
        EXPECT_TRUE(same_definition(*read_back, name == "orv-web" ? http_server(place) : stdio_definition())) << text;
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
      for (const std::string& name : ours) {
        if (place.kind != McpPlace::Kind::yaml_list) {
          servers->erase(name);
          continue;
        }
        for (std::size_t i = 0; i < servers->size(); ++i)
          if ((*servers)[i].value(std::string(place.name_key), "") == name) servers->erase(i--);
      }
      EXPECT_EQ(rest, *original_document) << text;
    };

    std::vector<Step> steps;
    auto step = [&](const std::string& action, auto&& change) {
      steps.push_back({action, home.read(relative)});
      auto done = change();
      ASSERT_TRUE(done) << action << ": " << done.error();
    };

    step("add stdio", [&] { return add_mcp_server(definition(stdio_definition(), std::string(record->id))); });
    check_rest({"orv-files"});
    ASSERT_TRUE(place.http || place.sse) << "takes no remote server";
    step("add remote", [&] { return add_mcp_server(definition(http_server(place), std::string(record->id))); });
    check_rest({"orv-files", "orv-web"});
    step("switch off", [&] { return switch_mcp_server("orv-files", std::string(record->id), false); });
    check_rest({"orv-web"});
    step("switch on", [&] { return switch_mcp_server("orv-files", std::string(record->id), true); });
    check_rest({"orv-files", "orv-web"});
    step("remove", [&] { return remove_mcp_server("orv-web"); });
    check_rest({"orv-files"});
    step("remove last", [&] { return remove_mcp_server("orv-files"); });
    check_rest({});
    if (seeded && place.kind != McpPlace::Kind::toml_tables) {
      // The pretty form the file was given back holds exactly what the user had.
      EXPECT_EQ(mcp_document(place, home.read(relative)), original_document);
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

// An entry of Orvane's server that was changed by hand since is the user's: switching the server off or
// removing it leaves the entry (and the file) as it is and says why, in every kind of file.
TEST(McpHandEdited, AnEntryChangedByHandIsNeverDeleted) {
  ProfileHome home;
  test::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
  for (const std::string tool : {"claude", "codex", "continuecli"}) {
    SCOPED_TRACE(tool);
    const McpPlace& place = *find_record(tool)->mcp;
    const std::string relative = std::filesystem::relative(mcp_file_path(place).value(), home.path()).string();
    ASSERT_TRUE(add_mcp_server(definition(stdio_definition(), tool)));
    std::string text = home.read(relative);
    const std::size_t at = text.find("/home/me/docs");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 13, "/home/me/work");  // the user points the server elsewhere
    home.write(relative, text);
    // Each change's failure text ("" when it went through).
    const std::vector<std::function<std::string()>> changes = {
        [&] {
          auto done = switch_mcp_server("orv-files", tool, false);
          return done ? std::string() : done.error();
        },
        [&] {
          auto done = remove_mcp_server("orv-files");
          return done ? std::string() : done.error();
        }};
    for (const auto& change : changes) {
      const std::string refused = change();
      EXPECT_NE(refused.find("与 Orvane 写入的不同"), std::string::npos) << refused;
      EXPECT_EQ(home.read(relative), text);
    }
    ASSERT_TRUE(save_mcp_servers({}));
  }
}

// Entries as the tools' own "mcp add" commands wrote them (or, for Continue, as its schema reads them):
// each is read as the server it describes, and Orvane's entry of that server is read back the same.
TEST(McpToolForms, EntriesTheToolsWriteThemselvesAreReadAsTheirServers) {
  struct Case {
    std::string_view tool;
    std::string entry;
    std::string_view transport;  // as the stored form names it
    std::string_view where;      // the command, or the address
  };
  const Case cases[] = {
      {"copilot", R"({"tools": ["*"], "type": "local", "command": "node", "args": ["/x/s.mjs"], "env": {"A": "b"}})",
       "stdio", "node"},
      {"copilot", R"({"tools": ["*"], "type": "sse", "url": "https://e.com/sse"})", "sse", "https://e.com/sse"},
      {"kimicode", R"({"transport": "sse", "url": "https://e.com/sse"})", "sse", "https://e.com/sse"},
      {"kimicode", R"({"url": "https://e.com/mcp"})", "http", "https://e.com/mcp"},
      {"piagent", R"({"url": "https://e.com/mcp", "headers": {"Authorization": "Bearer x"}})", "http",
       "https://e.com/mcp"},
      {"cline", R"({"transport": {"type": "stdio", "command": "node", "args": ["/x/s.mjs", "--flag"]}})", "stdio",
       "node"},
      {"cline", R"({"transport": {"type": "streamableHttp", "url": "https://e.com/mcp"}})", "http",
       "https://e.com/mcp"},
      {"cline", R"({"url": "https://e.com/sse"})", "sse", "https://e.com/sse"},
      {"droid", R"({"url": "https://e.com/mcp", "headers": {"A": "b"}, "disabled": false, "type": "http"})", "http",
       "https://e.com/mcp"},
      {"qodercli", R"({"url": "https://e.com/sse", "type": "sse"})", "sse", "https://e.com/sse"},
      {"kilo", R"({"type": "local", "command": ["npx", "-y", "server"], "environment": {"A": "b"}})", "stdio", "npx"},
      {"continuecli", R"({"url": "https://e.com/mcp", "requestOptions": {"headers": {"A": "b"}, "verifySsl": false}})",
       "http", "https://e.com/mcp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.entry);
    const ToolRecord* record = find_record(c.tool);
    ASSERT_TRUE(record && record->mcp);
    auto server = server_from_entry(*record->mcp, "s", parse_json(c.entry).value());
    ASSERT_TRUE(server);
    EXPECT_EQ(transport_name(server->transport), c.transport);
    EXPECT_EQ(server->transport == McpTransport::stdio ? server->command : server->url, c.where);
    if (c.entry.find("\"A\"") != std::string::npos) {
      EXPECT_EQ(server->transport == McpTransport::stdio ? server->env : server->headers,
                (std::map<std::string, std::string>{{"A", "b"}}));
    }
    auto again = server_from_entry(*record->mcp, "s", entry_for(*record->mcp, *server));
    ASSERT_TRUE(again);
    EXPECT_TRUE(same_definition(*again, *server));
    EXPECT_EQ(again->transport, server->transport) << entry_for(*record->mcp, *server).dump();
  }
}

// Writing over the tool's own entry keeps what Orvane does not write (a timeout, a narrower tool filter,
// other request options) and drops the nested form the flat one replaces.
TEST(McpToolForms, WritingOverAToolsEntryKeepsItsOwnMembers) {
  struct Case {
    std::string_view tool;
    std::string current;
    std::string expected;
  };
  McpServer remote;
  remote.name = "s";
  remote.transport = McpTransport::http;
  remote.url = "https://new.example/mcp";
  remote.headers = {{"H", "v"}};
  const Case cases[] = {
      {"copilot", R"({"tools": ["read"], "type": "http", "url": "https://old.example/mcp", "timeout": 9})",
       R"({"tools": ["read"], "type": "http", "url": "https://new.example/mcp", "timeout": 9, "headers": {"H": "v"}})"},
      {"continuecli", R"({"url": "https://old.example/mcp", "requestOptions": {"headers": {"Old": "x"}, "verifySsl": false}})",
       R"({"url": "https://new.example/mcp", "requestOptions": {"headers": {"H": "v"}, "verifySsl": false}, "type": "streamable-http"})"},
      {"cline", R"({"transport": {"type": "sse", "url": "https://old.example/sse"}, "timeout": 30})",
       R"({"timeout": 30, "type": "streamableHttp", "url": "https://new.example/mcp", "headers": {"H": "v"}})"},
      {"kimicode", R"({"transport": "sse", "url": "https://old.example/sse", "enabled": false})",
       R"({"enabled": false, "transport": "http", "url": "https://new.example/mcp", "headers": {"H": "v"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool));
    const ToolRecord* record = find_record(c.tool);
    ASSERT_TRUE(record && record->mcp);
    const Json current = parse_json(c.current).value();
    EXPECT_EQ(entry_over(*record->mcp, remote, &current), parse_json(c.expected).value());
  }
}

INSTANTIATE_TEST_SUITE_P(EmptyAndSeededHomes, McpFilesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Seeded" : "Empty"; });

}  // namespace
}  // namespace orvane
