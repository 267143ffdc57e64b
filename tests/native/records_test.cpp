// Every tool record, walked as one table: detected from a fake install, configured on each route it has,
// launched, verified against a loopback stub relay, and listed for the interface with a logo. A new
// record is covered here without a new test; a command-line tool needs its reader in
// tests/fake-tools/tool.mjs, the stand-in that reads its files the way the real tool does.
#include <gtest/gtest.h>

#include <fstream>

#include "actions/launch.h"
#include "actions/verify.h"
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "catalogue/tool_catalogue_command.h"
#include "catalogue/tool_config.h"
#include "catalogue/tool_records.h"
#include "catalogue/version_probe.h"
#include "profiles/writers.h"
#include "support/profile_home.h"
#include "support/recording_fakes.h"
#include "support/stub_relay.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Looked up before any test narrows PATH to its fakes.
constexpr const char* kModel = "gpt-5.5";

bool is_app(const ToolRecord& record) {
  return record.category == "Desktop" || record.category == "IDE";
}

struct RecordPlace : test::FakePrograms {
  test::ProfileHome home;
  test::TempDir tmp;
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};

  RecordPlace() {
    record("x-terminal-emulator");
    record("xdg-open");
  }

  // A command-line tool's command runs the stand-in tool; an app's command records how it was started;
  // an app without a command is a folder at its first install location under the home folder.
  void install(const ToolRecord& tool) const {
    if (!tool.command.empty() && !is_app(tool)) {
      test::write_fake_executable(bin.path(), std::string(tool.command),
                                  "exec '" + test::kNode.value_or("node") + "' '" + ORVANE_SOURCE_DIR +
                                      "/tests/fake-tools/tool.mjs' " + std::string(tool.id) + " \"$@\"\n");
    } else if (!tool.command.empty()) {
      record(std::string(tool.command));
    } else {
      for (std::string_view pattern : tool.unix_paths)
        if (pattern.starts_with("~/")) {
          fs::create_directories(home.path() / pattern.substr(2));
          break;
        }
    }
  }

  std::string config_text(const ToolRecord& tool) const {
    auto path = config_path(tool.id);
    return path ? test::read_file(*path).value_or("") : "";
  }
};

class Records : public ::testing::TestWithParam<const ToolRecord*> {
 protected:
  void SetUp() override {
    if (!test::kNode) GTEST_SKIP() << "Node.js is not on PATH; the stand-in tools need it";
  }
  const ToolRecord& tool() const {
    return *GetParam();
  }
};

TEST_P(Records, IsDetectedFromAFakeInstall) {
  RecordPlace place;
  EXPECT_FALSE(detect_installed(tool()).installed);
  place.install(tool());
  Detection found = detect_installed(tool());
  // A tool built only for Windows is never reported installed here.
  EXPECT_EQ(found.installed, !tool().windows_only);
  if (found.installed && !tool().version_argument.empty()) {
    auto version = probe_tool_version(*found.location, tool().version_argument);
    EXPECT_TRUE(version) << "no version from " << *found.location;
  }
}

TEST_P(Records, IsConfiguredOnEachRouteItHas) {
  if (tool().writer.empty()) GTEST_SKIP() << "Orvane does not write this tool's configuration";
  RecordPlace place;
  place.install(tool());
  std::vector<std::pair<std::string, Route>> routes = {{"relay", Route::relay}};
  if (!tool().official_api.empty()) routes.emplace_back("official", Route::official);
  for (const auto& [route, expected] : routes) {
    SCOPED_TRACE(route);
    ASSERT_EQ(place.home.apply(std::string(tool().id), test::kGoodKey, kModel, route), "ok");
    const std::string text = place.config_text(tool());
    EXPECT_EQ(recognise_route(text), expected) << text;
    if (!tool().model.paths.empty()) {
      EXPECT_EQ(read_model(tool().id, text), kModel) << text;
    }
    // Every file Orvane writes the key into is the owner's alone (a tool's own command line writes its
    // files as the tool likes).
    for (const FileEdit& edit : tool().writer) {
      if (edit.kind == FileEdit::Kind::cli_config_set) continue;
      auto path = file_path(edit.file);
      ASSERT_TRUE(path);
      auto content = test::read_file(*path);
      if (!content || content->find(test::kGoodKey) == std::string::npos) continue;
      EXPECT_TRUE(edit.owner_only) << *path << " holds the key";
      EXPECT_EQ(fs::status(*path).permissions() & (fs::perms::group_all | fs::perms::others_all),
                fs::perms::none)
          << *path;
    }
  }
}

TEST_P(Records, IsLaunched) {
  RecordPlace place;
  place.install(tool());
  auto launched = launch_tool(tool().id);
  if (!tool().listed) {
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), "不支持的工具");
  } else if (tool().windows_only) {
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), std::string(tool().name) + "仅支持 Windows");
  } else if (is_app(tool())) {
    ASSERT_TRUE(launched) << launched.error();
    const std::string opened = tool().command.empty() ? "xdg-open" : std::string(tool().command);
    EXPECT_TRUE(test::wait_for_file(place.log.path() / (opened + ".args"))) << opened << " did not run";
  } else {
    ASSERT_TRUE(launched) << launched.error();
    auto script = test::read_file(place.last_arg_of("x-terminal-emulator"));
    ASSERT_TRUE(script);
    auto lines = test::split_at(*script);
    EXPECT_TRUE(lines.back().starts_with(std::string(tool().command))) << lines.back();
    for (std::string_view name : tool().overrides)
      EXPECT_NE(script->find("unset " + std::string(name) + " "), std::string::npos) << name;
  }
}

TEST_P(Records, IsVerifiedAgainstTheStubRelay) {
  if (!tool().verify) GTEST_SKIP() << "this tool has no non-interactive form";
  RecordPlace place;
  place.install(tool());
  test::StubRelay relay;
  ASSERT_TRUE(write_profile(tool().id, relay.base_url(), test::kGoodKey, kModel));
  auto result = verify_tool(tool().id, 60);
  ASSERT_TRUE(result);
  if (!tool().verify->login_reason.empty()) {
    // It wants its vendor's sign-in before it asks anything: said so, and nothing reaches the relay.
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->reason, tool().verify->login_reason);
    EXPECT_TRUE(relay.seen().empty());
    return;
  }
  EXPECT_TRUE(result->ok) << to_json(*result).dump();
  ASSERT_FALSE(relay.seen().empty());
  EXPECT_EQ(relay.seen().back().key, test::kGoodKey);
  EXPECT_EQ(relay.seen().back().model, kModel);
}

TEST_P(Records, IsListedForTheInterfaceWithALogo) {
  const Value catalogue = *get_tool_catalogue(Args{});
  const auto listed = std::ranges::find_if(catalogue, [&](const Value& e) { return e["id"] == std::string(tool().id); });
  EXPECT_EQ(listed != catalogue.end(), tool().listed);
  if (!tool().listed) return;
  const fs::path logos = fs::path(ORVANE_SOURCE_DIR) / "ui" / "public" / "icons" / "tools";
  const std::string id(tool().id);
  EXPECT_TRUE(fs::exists(logos / (id + ".svg")) || fs::exists(logos / (id + ".png"))) << "no logo for " << id;
  const Value entry = *listed;
  EXPECT_EQ(entry.value("noModelConfig", false), tool().writer.empty());
  if (tool().writer.empty()) {
    EXPECT_TRUE(entry.contains("tutorial") || entry.contains("notice")) << "nothing tells how to set it up";
  }
}

std::string name_of(const ::testing::TestParamInfo<const ToolRecord*>& info) {
  return std::string(info.param->id);
}

std::vector<const ToolRecord*> all_records() {
  std::vector<const ToolRecord*> out;
  for (const ToolRecord& record : tool_records()) out.push_back(&record);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Every, Records, ::testing::ValuesIn(all_records()), name_of);

TEST(RecordRegistry, EveryListedRecordIsShownOnceAndTheOrdersNameOnlyRecords) {
  std::vector<std::string_view> shown;
  for (const ToolRecord* record : records_in_interface_order()) shown.push_back(record->id);
  std::vector<std::string_view> listed;
  for (const ToolRecord& record : tool_records()) {
    if (record.listed) listed.push_back(record.id);
    EXPECT_EQ(find_record(record.id), &record) << record.id << " is there twice";
  }
  std::ranges::sort(shown);
  std::ranges::sort(listed);
  EXPECT_EQ(shown, listed);
  for (const ToolRecord* record : records_diagnosed()) EXPECT_TRUE(record->config) << record->id;
}

// The interface's unit tests take the records from a copy of this answer.
TEST(RecordRegistry, TheInterfaceFixtureIsTheCoresCatalogue) {
  std::ifstream file(fs::path(ORVANE_SOURCE_DIR) / "ui" / "src" / "test" / "toolCatalogue.json");
  ASSERT_TRUE(file) << "ui/src/test/toolCatalogue.json is missing";
  const Value fixture = Value::parse(file, nullptr, false);
  EXPECT_EQ(fixture, *get_tool_catalogue(Args{}))
      << "write it anew: build/orvane-cli get_tool_catalogue > ui/src/test/toolCatalogue.json";
}

}  // namespace
}  // namespace orvane
