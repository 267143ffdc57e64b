// The writers of Kimi Code, Copilot CLI, Kilo, Pi, Cline, Continue CLI, Droid, Qoder CLI and Crush, from an
// empty home and over a real-looking file of the user's: the file keeps the user's settings, is the owner's
// alone, names the relay, the key and the model, is read back by the status scan, and its history entry
// shows the key masked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "app/dispatch.h"
#include "catalogue/tool_config.h"
#include "formats/json_pretty.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;
using test::relay_root;
using test::relay_url;

constexpr const char* kRelayKey = "sk-relay-key-7f3a9c41";

struct ToolCase {
  const char* tool;
  const char* file;               // the file that holds the key, route and model
  bool anthropic_root;            // written as the relay's root, without /v1
  const char* existing;           // a file of the user's before Orvane writes
  std::vector<const char*> kept;  // what of it must still be there
};

const std::vector<ToolCase>& cases() {
  static const std::vector<ToolCase> table = {
      {"kimicode",
       ".kimi-code/config.toml",
       false,
       "# my Kimi setup\ndefault_model = \"kimi-for-coding\"\n\n[providers.kimi]\ntype = \"kimi\"\n"
       "api_key = \"sk-kimi-user-1111\"\n\n[models.kimi-for-coding]\nprovider = \"kimi\"\nmodel = "
       "\"kimi-for-coding\"\n"
       "max_context_size = 262144\n\n[loop_control]\nmax_steps_per_turn = 100\n",
       {"# my Kimi setup", "[providers.kimi]", "sk-kimi-user-1111", "max_context_size = 262144",
        "max_steps_per_turn = 100"}},
      {"copilot",
       ".copilot/providers.json",
       false,
       R"({"providers": [{"name": "ollama", "type": "openai", "baseUrl": "http://localhost:11434/v1"}],
           "models": [{"id": "qwen3", "provider": "ollama"}], "extra": {"keep": true}})",
       {"http://localhost:11434/v1", "\"qwen3\"", "\"keep\": true"}},
      {"kilo",
       ".config/kilo/kilo.json",
       false,
       R"({"$schema": "https://app.kilo.ai/config.json", "theme": "tokyonight",
           "provider": {"anthropic": {"options": {"apiKey": "sk-ant-user-2222"}}}, "model": "anthropic/claude-sonnet-4"})",
       {"tokyonight", "sk-ant-user-2222"}},
      {"piagent",
       ".pi/agent/models.json",
       true,
       R"({"providers": {"ollama": {"baseUrl": "http://localhost:11434/v1", "api": "openai-completions",
           "apiKey": "ollama", "models": [{"id": "qwen3"}]}}})",
       {"http://localhost:11434/v1", "\"qwen3\""}},
      {"cline",
       ".cline/data/settings/providers.json",
       false,
       R"({"version": 1, "lastUsedProvider": "anthropic", "providers": {"anthropic": {"settings": {
           "provider": "anthropic", "apiKey": "sk-ant-user-3333"}, "updatedAt": "2026-01-02T03:04:05.000Z",
           "tokenSource": "manual"}}})",
       {"sk-ant-user-3333", "2026-01-02T03:04:05.000Z"}},
      {"continuecli",
       ".continue/config.yaml",
       false,
       "name: My Assistant\nversion: 0.0.1\nschema: v1\nmodels:\n  - name: Local\n    provider: ollama\n"
       "    model: qwen3\n  - name: 澄岚中转\n    provider: openai\n    model: old-model\ncontext:\n  - "
       "provider: code\n",
       {"name: My Assistant", "provider: ollama", "provider: code"}},
      {"droid",
       ".factory/settings.json",
       true,
       R"({"logoAnimation": "off", "sessionDefaultSettings": {"reasoningEffort": "high", "model": "gpt-5.5"},
           "customModels": [{"model": "llama3", "displayName": "Local", "baseUrl": "http://localhost:11434/v1",
                             "apiKey": "local", "provider": "generic-chat-completion-api"}]})",
       {"\"logoAnimation\": \"off\"", "\"reasoningEffort\": \"high\"", "\"llama3\""}},
      {"qodercli",
       ".qoder/settings.json",
       false,
       R"({"theme": "dark", "modelConfigs": {"overrides": [], "customModels": [
           {"key": "mine", "provider": "openai", "model": "gpt-4o", "apiKey": "sk-user-4444"}]}})",
       {"\"theme\": \"dark\"", "\"overrides\": []", "sk-user-4444"}},
      {"crush",
       ".config/crush/crushrc",
       false,
       "# my crush\noption debug true\nprovider add ollama --type ollama --base-url "
       "\"http://localhost:11434/v1\"\n",
       {"# my crush\noption debug true\nprovider add ollama --type ollama --base-url "
        "\"http://localhost:11434/v1\"\n"}},
  };
  return table;
}

void expect_written(const ProfileHome& home, const ToolCase& c, const std::string& model) {
  const std::string text = home.read(c.file);
  const std::string relay = c.anthropic_root ? relay_root() : relay_url();
  EXPECT_NE(text.find(relay), std::string::npos) << c.tool << ": relay\n" << text;
  if (c.anthropic_root) {
    EXPECT_EQ(text.find(relay_url()), std::string::npos) << c.tool << ": no /v1\n" << text;
  }
  EXPECT_NE(text.find(kRelayKey), std::string::npos) << c.tool << ": key";
  EXPECT_NE(text.find(model), std::string::npos) << c.tool << ": model";
  EXPECT_EQ(test::mode_of(home / c.file), 0600u) << c.tool;
  EXPECT_EQ(recognise_route(text), Route::relay) << c.tool;
  if (std::string(c.tool) != "crush") {  // Crush names no model in its file
    EXPECT_EQ(read_model(c.tool, text), model) << c.tool;
  }
}

TEST(MoreToolProfiles, FromAnEmptyHome) {
  for (const ToolCase& c : cases()) {
    ProfileHome home;
    ASSERT_EQ(home.apply(c.tool, kRelayKey, "model-a"), "ok") << c.tool;
    expect_written(home, c, "model-a");
  }
}

TEST(MoreToolProfiles, OverTheUsersFileKeepsItsSettings) {
  for (const ToolCase& c : cases()) {
    ProfileHome home;
    home.write(c.file, c.existing);
    ::chmod((home / c.file).c_str(), 0644);
    ASSERT_EQ(home.apply(c.tool, kRelayKey, "model-a"), "ok") << c.tool;
    ASSERT_EQ(home.apply(c.tool, kRelayKey, "model-b"), "ok") << c.tool;
    expect_written(home, c, "model-b");
    const std::string text = home.read(c.file);
    for (const char* kept : c.kept)
      EXPECT_NE(text.find(kept), std::string::npos) << c.tool << ": " << kept << "\n" << text;
    // The second write replaced the first. Kilo keeps every model written under our provider, as
    // OpenCode does, so that its model menu offers them all.
    if (std::string(c.tool) != "kilo") {
      EXPECT_EQ(text.find("model-a"), std::string::npos) << c.tool << "\n" << text;
    }
  }
}

TEST(MoreToolProfiles, HistoryShowsTheKeyMasked) {
  for (const ToolCase& c : cases()) {
    ProfileHome home;
    home.write(c.file, c.existing);
    ASSERT_EQ(home.apply(c.tool, kRelayKey, "model-a"), "ok") << c.tool;
    const Command* list = find_command("list_config_history");
    auto list_args = decode_args(*list, Json{{"toolId", c.tool}});
    ASSERT_TRUE(list_args);
    auto entries = run_command(*list, *list_args);
    ASSERT_TRUE(entries && entries->size() == 1) << c.tool;
    const Command* diff = find_command("config_history_diff");
    auto diff_args = decode_args(*diff, Json{{"entryId", (*entries)[0]["id"]}});
    ASSERT_TRUE(diff_args);
    auto files = run_command(*diff, *diff_args);
    ASSERT_TRUE(files) << c.tool;
    const std::string shown = files->dump();
    EXPECT_NE(shown.find("model-a"), std::string::npos) << c.tool;
    EXPECT_EQ(shown.find(kRelayKey), std::string::npos) << c.tool << ": the key shows\n" << shown;
    EXPECT_NE(shown.find("****9c41"), std::string::npos) << c.tool << ": masked key missing\n" << shown;
  }
}

TEST(MoreToolProfiles, SharedListsKeepTheUsersEntriesAfterOurs) {
  ProfileHome home;
  home.write(".copilot/providers.json", cases()[1].existing);
  ASSERT_EQ(home.apply("copilot", kRelayKey, "gpt-5.5"), "ok");
  ASSERT_EQ(home.apply("copilot", kRelayKey, "gpt-5.4"), "ok");
  const Json providers = Json::parse(home.read(".copilot/providers.json"));
  ASSERT_EQ(providers["providers"].size(), 2u);
  EXPECT_EQ(providers["providers"][0]["name"], "ov");
  EXPECT_EQ(providers["providers"][1]["name"], "ollama");
  EXPECT_EQ(providers["models"],
            Json::parse(R"([{"id": "gpt-5.4", "provider": "ov"}, {"id": "qwen3", "provider": "ollama"}])"));
  EXPECT_EQ(Json::parse(home.read(".copilot/settings.json"))["model"], "ov/gpt-5.4");

  home.write(".factory/settings.json", cases()[6].existing);
  ASSERT_EQ(home.apply("droid", kRelayKey, "claude-sonnet-5"), "ok");
  const Json droid = Json::parse(home.read(".factory/settings.json"));
  ASSERT_EQ(droid["customModels"].size(), 2u);
  EXPECT_EQ(droid["customModels"][1]["model"], "llama3");
  // Droid names a custom model by its display name, blanks as "-", and its place among entries of that name.
  EXPECT_EQ(droid["customModels"][0]["displayName"], "OV claude-sonnet-5");
  EXPECT_EQ(droid["sessionDefaultSettings"]["model"], "custom:OV-claude-sonnet-5-0");
}

TEST(MoreToolProfiles, CrushBlockIsReplacedInPlaceAndValuesAreQuoted) {
  ProfileHome home;
  home.write(".config/crush/crushrc", "option debug true\n");
  ASSERT_EQ(home.apply("crush", "sk-it's-$(reboot)", "m1"), "ok");
  home.write(".config/crush/crushrc", home.read(".config/crush/crushrc") + "option yolo false\n");
  ASSERT_EQ(home.apply("crush", "sk-it's-$(reboot)", "m2"), "ok");
  EXPECT_EQ(home.read(".config/crush/crushrc"),
            "option debug true\n\n# >>> Orvane 写入，请勿手改 >>>\n"
            "provider add ov --type openai-compat --base-url '" +
                relay_url() +
                "' --api-key 'sk-it'\\''s-$(reboot)'\n"
                "model add ov/'m2' --name 'm2' --context-window 200000\n# <<< Orvane 写入 <<<\noption yolo "
                "false\n");
}

TEST(MoreToolProfiles, KiloEditsTheFileKiloReadsLast) {
  ProfileHome home;
  home.write(".config/kilo/kilo.jsonc", R"({"theme": "dark"})");
  home.write(".config/kilo/opencode.json", R"({"theme": "nord", "model": "mine/local"})");
  ASSERT_EQ(home.apply("kilo", kRelayKey, "glm-5"), "ok");
  EXPECT_FALSE(fs::exists(home / ".config/kilo/kilo.json"));
  EXPECT_EQ(home.read(".config/kilo/kilo.jsonc"), R"({"theme": "dark"})");
  const Json config = Json::parse(home.read(".config/kilo/opencode.json"));
  EXPECT_EQ(config["theme"], "nord");
  EXPECT_EQ(config["model"], "ov/glm-5");
}

// Kilo's own kilo.jsonc, with comments and trailing commas: edited in place, the user's provider and
// comments kept, in the folder XDG_CONFIG_HOME names.
TEST(MoreToolProfiles, KiloEditsItsCommentedFileWhereXdgConfigHomePutsIt) {
  ProfileHome home;
  const fs::path xdg = home / "xdg";
  test::ScopedEnv config_home("XDG_CONFIG_HOME", xdg.string());
  const std::string mine =
      "{\n  // my own provider\n  \"provider\": {\n    \"mine\": {\"name\": \"Mine\"}, // keep\n  },\n"
      "  \"theme\": \"nord\", /* dark */\n}\n";
  test::write_file(xdg / "kilo/kilo.jsonc", mine);
  ASSERT_EQ(home.apply("kilo", kRelayKey, "glm-5"), "ok");
  EXPECT_FALSE(fs::exists(home / ".config"));
  EXPECT_FALSE(fs::exists(xdg / "kilo/kilo.json"));
  const std::string text = test::read_file(xdg / "kilo/kilo.jsonc").value_or("");
  EXPECT_TRUE(text.starts_with("{\n  // my own provider\n  \"provider\": {\n    \"mine\": {\"name\": \"Mine\"}, // keep\n"
                               "    \"ov\": {"))
      << text;
  EXPECT_NE(text.find("  \"theme\": \"nord\", /* dark */\n"), std::string::npos) << text;
  EXPECT_EQ(read_model("kilo", text), "glm-5");
  // The status scan reads it as Kilo does: no broken file.
  EXPECT_EQ(config_parse_error(ConfigFormat::json, text, json_edit::Dialect::jsonc), std::nullopt);
  EXPECT_NE(config_parse_error(ConfigFormat::json, text), std::nullopt);
}

// Crush's shell takes the file's bytes as they are: a stray byte in the user's comment stays.
TEST(MoreToolProfiles, CrushKeepsAByteThatIsNotUtf8AndFollowsXdgConfigHome) {
  ProfileHome home;
  const fs::path xdg = home / "xdg";
  test::ScopedEnv config_home("XDG_CONFIG_HOME", xdg.string());
  const std::string mine = "# caf\xe9 settings\r\noption debug true\r\n";
  test::write_file(xdg / "crush/crushrc", mine);
  ASSERT_EQ(home.apply("crush", kRelayKey, "m1"), "ok");
  const std::string text = test::read_file(xdg / "crush/crushrc").value_or("");
  EXPECT_TRUE(text.starts_with(mine + "\n# >>> Orvane 写入")) << text;
  EXPECT_FALSE(fs::exists(xdg / "crush/crushrc.orvane-bak"));
  EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST(MoreToolProfiles, PiKeyIsWrittenAsALiteral) {
  ProfileHome home;
  ASSERT_EQ(home.apply("piagent", "!cat /etc/passwd $HOME", "claude-sonnet-5"), "ok");
  EXPECT_EQ(Json::parse(home.read(".pi/agent/models.json"))["providers"]["ov"]["apiKey"],
            "$!cat /etc/passwd $$HOME");
  EXPECT_FALSE(fs::exists(home / ".pi/agent/auth.json"));
}

TEST(MoreToolProfiles, KimiOfficialRouteIsMoonshotsOpenPlatform) {
  ProfileHome home;
  ASSERT_EQ(home.apply("kimicode", kRelayKey, "kimi-k3", "official"), "ok");
  const std::string text = home.read(".kimi-code/config.toml");
  EXPECT_NE(text.find("https://api.moonshot.cn/v1"), std::string::npos) << text;
  EXPECT_EQ(recognise_route(text), Route::official);
  EXPECT_EQ(read_model("kimicode", text), "kimi-k3");
}

TEST(MoreToolProfiles, ClineEntryIsStampedWithTheTimeOfWriting) {
  ProfileHome home;
  ASSERT_EQ(home.apply("cline", kRelayKey, "gpt-5.5"), "ok");
  const Json entry =
      Json::parse(home.read(".cline/data/settings/providers.json"))["providers"]["openai-compatible"];
  const std::string stamp = entry["updatedAt"];
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << stamp;
  EXPECT_EQ(entry["tokenSource"], "manual");
}

}  // namespace
}  // namespace orvane
