/*
 * Tests how test::ProfileHome's apply writes relay settings for the openclaw, picoclaw, nanobot
 * and hermes agents. For the three JSON agents, apply merges the config file: a provider named ov
 * points at relay_url() with the key and model, and other providers and settings are kept. For
 * openclaw and picoclaw, a second identical apply leaves the bytes unchanged. hermes is driven
 * instead through its own config set command, found on PATH or in shim folders under HOME, with
 * the key written only to .hermes/.env. apply returns "ok" or a failure text, which the tests
 * compare in full.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "formats/json_pretty.h"
#include "platform/process.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;
using test::relay_url;

TEST(OpenClawProfile, FromAnEmptyHome) {
  ProfileHome home;
  // The openai/ prefix is dropped: the model id is gpt-5.5, and primary names it as ov/gpt-5.5.
  ASSERT_EQ(home.apply("openclaw", "sk-o", "openai/gpt-5.5"), "ok");
  // From an empty home the whole file is compared as text, so the sorted key order and the
  // two-space indent are fixed.
  EXPECT_EQ(home.read(".openclaw/openclaw.json"),
            "{\n  \"agents\": {\n    \"defaults\": {\n      \"model\": {\n        \"fallbacks\": [],\n"
            "        \"primary\": \"ov/gpt-5.5\"\n      }\n    }\n  },\n  \"models\": {\n    \"providers\": {\n"
            "      \"ov\": {\n        \"api\": \"openai-completions\",\n        \"apiKey\": \"sk-o\",\n"
            "        \"baseUrl\": \"" + relay_url() + "\",\n        \"models\": [\n          {\n"
            "            \"id\": \"gpt-5.5\",\n            \"name\": \"gpt-5.5\"\n          }\n        ]\n      }\n"
            "    }\n  }\n}\n");
}

TEST(OpenClawProfile, KeepsOtherProvidersAndEmptiesFallbacks) {
  ProfileHome home;
  home.write(".openclaw/openclaw.json",
             R"({"models": {"mode": "merge", "providers": {"ollama": {"baseUrl": "http://127.0.0.1:11434", "models": [{"id": "qwen3"}]},
                 "ov": {"models": [{"id": "old", "name": "old"}], "headers": {"X-T": "1"}}}},
                 "agents": {"defaults": {"model": {"primary": "ollama/qwen3", "fallbacks": ["x/y"]}, "workspace": "~/工作"}},
                 "channels": {"telegram": {"enabled": true}}})");
  // The existing ov provider keeps its headers, but its model list is replaced by the single new
  // model and the fallbacks are emptied. Unrelated keys such as mode, workspace and channels stay.
  ASSERT_EQ(home.apply("openclaw", "k", "glm-5"), "ok");
  const std::string text = home.read(".openclaw/openclaw.json");
  EXPECT_EQ(Json::parse(text),
            Json::parse(R"({"models": {"mode": "merge", "providers": {"ollama": {"baseUrl": "http://127.0.0.1:11434", "models": [{"id": "qwen3"}]},
                 "ov": {"models": [{"id": "glm-5", "name": "glm-5"}], "headers": {"X-T": "1"}, "api": "openai-completions",
                        "apiKey": "k", "baseUrl": ")" + relay_url() + R"("}}},
                 "agents": {"defaults": {"model": {"primary": "ov/glm-5", "fallbacks": []}, "workspace": "~/工作"}},
                 "channels": {"telegram": {"enabled": true}}})"));
  ASSERT_EQ(home.apply("openclaw", "k", "glm-5"), "ok");
  // Applying the same settings again must give byte-identical text.
  EXPECT_EQ(home.read(".openclaw/openclaw.json"), text);
}

TEST(PicoClawProfile, ModelListHoldsOnlyOursAndOtherDefaultsStay) {
  ProfileHome home;
  home.write(".picoclaw/config.json",
             R"({"agents": {"defaults": {"model_name": "gpt4", "max_tokens": 8192, "workspace": "~/.picoclaw/workspace"}},
                 "model_list": [{"model_name": "gpt4", "model": "openai/gpt-4o", "api_key": "old"}],
                 "tools": {"web": {"brave": {"enabled": false}}}})");
  // model_list keeps only the ov entry, dropping the old gpt4 one, and model_name in defaults now
  // names ov. The full openai/ model name is kept, and the key goes into an api_keys list.
  ASSERT_EQ(home.apply("picoclaw", "sk-p", "openai/gpt-5.5"), "ok");
  const std::string text = home.read(".picoclaw/config.json");
  EXPECT_EQ(Json::parse(text),
            Json::parse(R"({"agents": {"defaults": {"model_name": "ov", "max_tokens": 8192, "workspace": "~/.picoclaw/workspace"}},
                 "model_list": [{"model_name": "ov", "provider": "openai", "model": "openai/gpt-5.5", "api_keys": ["sk-p"],
                                 "api_base": ")" + relay_url() + R"("}],
                 "tools": {"web": {"brave": {"enabled": false}}}})"));
  ASSERT_EQ(home.apply("picoclaw", "sk-p", "openai/gpt-5.5"), "ok");
  EXPECT_EQ(home.read(".picoclaw/config.json"), text);
}

TEST(NanobotProfile, FromAnEmptyHomeAndOverOtherProviders) {
  ProfileHome home;
  // nanobot keeps the model as given, prefix included, and names ov as the provider.
  ASSERT_EQ(home.apply("nanobot", "sk-n", "openai/gpt-5.5"), "ok");
  EXPECT_EQ(home.read(".nanobot/config.json"),
            "{\n  \"agents\": {\n    \"defaults\": {\n      \"model\": \"openai/gpt-5.5\",\n      \"provider\": \"ov\"\n"
            "    }\n  },\n  \"providers\": {\n    \"ov\": {\n      \"apiBase\": \"" + relay_url() + "\",\n"
            "      \"apiKey\": \"sk-n\"\n    }\n  }\n}\n");
  home.write(".nanobot/config.json",
             R"({"providers": {"openrouter": {"apiKey": "or"}}, "agents": {"defaults": {"temperature": 0.7}}, "gateway": {"port": 18790}})");
  // Over an existing file, the openrouter provider, the temperature and the gateway stay, and a
  // model without a prefix is written as it is.
  ASSERT_EQ(home.apply("nanobot", "sk-n", "glm-5"), "ok");
  EXPECT_EQ(Json::parse(home.read(".nanobot/config.json")),
            Json::parse(R"({"providers": {"openrouter": {"apiKey": "or"}, "ov": {"apiKey": "sk-n", "apiBase": ")" + relay_url() +
                        R"("}}, "agents": {"defaults": {"temperature": 0.7, "provider": "ov", "model": "glm-5"}},
                        "gateway": {"port": 18790}})"));
}

TEST(JsonAgentProfiles, FailureTexts) {
  for (const char* tool : {"openclaw", "picoclaw", "nanobot"}) {
    ProfileHome home;
    std::string dir = std::string(".") + tool;
    home.write(dir, "a file where the directory should be");
    // A file sitting where the agent's folder belongs makes creating the folder fail with ENOTDIR,
    // and the failure text ends with os_error_text of it.
    EXPECT_EQ(home.apply(tool, "k", "m"), "创建目录失败: " + platform::os_error_text(ENOTDIR)) << tool;
  }
}

// A fake `hermes` that records each call's arguments, one line per call, and answers as `body` says.
struct FakeHermes {
  ProfileHome home;
  // Both paths are built from home, which works because home is declared first and so is
  // initialised first.
  fs::path bin = home / "bin";
  fs::path log = home / "calls.log";
  // Kept optional so PATH is changed only after the fake script has been written.
  std::optional<test::ScopedEnv> path;

  explicit FakeHermes(const std::string& body) {
    fs::create_directories(bin);
    // Each call appends its arguments, each followed by |, and then a newline, before running
    // body.
    test::write_fake_executable(bin, "hermes",
                                "printf '%s|' \"$@\" >> '" + log.string() + "'\necho >> '" + log.string() + "'\n" + body);
    path.emplace("PATH", bin.string() + ":/usr/bin:/bin");
  }
  std::string calls() const { return test::read_file(log).value_or(""); }
};

TEST(HermesProfile, SettingsThroughConfigSetAndTheKeyIntoItsEnvFile) {
  FakeHermes hermes("exit 0\n");
  hermes.home.write(".hermes/.env", "# mine\nOTHER=1\nOPENAI_API_KEY=old\n");
  ASSERT_EQ(hermes.home.apply("hermes", "sk-h", "openai/gpt-5.5"), "ok");
  // The settings go in three separate config set calls, each with -- before the setting name. The
  // provider is custom, and the openai/ prefix is dropped from the model.
  EXPECT_EQ(hermes.calls(),
            "config|set|--|model.default|gpt-5.5|\n"
            "config|set|--|model.provider|custom|\n"
            "config|set|--|model.base_url|" +
                relay_url() + "|\n");
  // Only the OPENAI_API_KEY line is replaced; the comment and the other lines stay where they
  // were.
  EXPECT_EQ(hermes.home.read(".hermes/.env"), "# mine\nOTHER=1\nOPENAI_API_KEY=sk-h\n");
  // The env file ends up readable and writable by its owner alone, which is 0600.
  EXPECT_EQ(fs::status(hermes.home / ".hermes/.env").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// While "config set" runs, no process's command line holds the key: the stand-in looks at every one of
// them itself (the key to look for is in a file, so its own search does not hold it either).
TEST(HermesProfile, TheKeyIsOnNoCommandLine) {
  const std::string key = "sk-hermes-0123456789abcdef";
  ProfileHome home;
  const fs::path wanted = home / "key.txt", seen = home / "seen.txt";
  test::write_file(wanted, key + "\n");
  FakeHermes hermes("grep -l -a -F -f '" + wanted.string() + "' /proc/[0-9]*/cmdline >> '" + seen.string() +
                    "' 2>/dev/null\necho checked >> '" + seen.string() + "'\n");
  ASSERT_EQ(hermes.home.apply("hermes", key, "m"), "ok");
  // Three "checked" lines and no matching file names before them mean none of the three calls
  // found the key on any process's command line.
  EXPECT_EQ(test::read_file(seen).value_or(""), "checked\nchecked\nchecked\n");
  EXPECT_EQ(hermes.calls().find(key), std::string::npos);
  EXPECT_NE(hermes.home.read(".hermes/.env").find("OPENAI_API_KEY=" + key), std::string::npos);
}

// A "config set" that fails and repeats what it was given shows no key in the failure text.
TEST(HermesProfile, AFailureThatRepeatsItsArgumentsShowsNoKey) {
  const std::string key = "plainhermeskey42";
  FakeHermes hermes(
      "echo \"error: bad arguments: $* (env: $(cat \"$HOME/.hermes/.env\" 2>/dev/null))\" >&2\nexit 2\n");
  hermes.home.write(".hermes/.env", "OPENAI_API_KEY=" + key + "\n");
  const std::string answer = hermes.home.apply("hermes", key, "m");
  // The fake prints its arguments and the env file, which holds the key, yet the answer contains
  // no copy of the key.
  EXPECT_TRUE(answer.starts_with("hermes config set model.default 失败：error: bad arguments:")) << answer;
  EXPECT_EQ(answer.find(key), std::string::npos) << answer;
}

TEST(HermesProfile, RunsTheExecutableTheScanFindsOffPath) {
  const char* places[] = {".local/bin", ".local/share/mise/shims", ".asdf/shims"};
  for (const char* place : places) {
    ProfileHome home;
    test::ScopedEnv path("PATH", (home / "empty").string());  // an app started from the desktop
    // With these cleared, the folders named in places must be found under HOME.
    test::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt), mise("MISE_DATA_DIR", std::nullopt),
        asdf("ASDF_DATA_DIR", std::nullopt);
    const fs::path log = home / "calls.log";
    fs::create_directories(home / place);
    // Its folder comes first on its PATH, so a shim finds what sits beside it.
    test::write_fake_executable(home / place, "hermes",
                                "printf '%s|' \"$@\" \"${PATH%%:*}\" >> '" + log.string() + "'\necho >> '" + log.string() + "'\n");
    // The key starts with a dash and holds a space. It reaches the env file quoted as one value
    // and never appears among the arguments.
    ASSERT_EQ(home.apply("hermes", "-p evil", "m"), "ok") << place;
    const std::string folder = (home / place).string();
    // Each call also logs the first PATH entry the fake saw, which must be its own folder.
    EXPECT_EQ(test::read_file(log).value_or(""), "config|set|--|model.default|m|" + folder +
                                                     "|\n"
                                                     "config|set|--|model.provider|custom|" +
                                                     folder +
                                                     "|\n"
                                                     "config|set|--|model.base_url|" +
                                                     relay_url() + "|" + folder + "|\n")
        << place;
    EXPECT_EQ(home.read(".hermes/.env"), "OPENAI_API_KEY='-p evil'\n") << place;
  }
}

TEST(HermesProfile, TheFirstFailingRunEndsIt) {
  FakeHermes hermes("case \"$4\" in model.provider) printf '  未知的提供方 custom\\n' >&2; exit 3;; esac\n");
  // The error output loses its leading spaces and trailing newline, and no call runs after the
  // failing one, as the two-line log shows.
  EXPECT_EQ(hermes.home.apply("hermes", "k", "m"), "hermes config set model.provider 失败：未知的提供方 custom");
  EXPECT_EQ(hermes.calls(), "config|set|--|model.default|m|\nconfig|set|--|model.provider|custom|\n");
}

TEST(HermesProfile, NotFoundOrNotStartable) {
  {
    ProfileHome home;
    test::ScopedEnv path("PATH", (home / "empty").string() + ":/usr/bin:/bin");
    // A hermes found nowhere gives the install hint rather than a run failure.
    EXPECT_EQ(home.apply("hermes", "k", "m"), "未找到 hermes，请先安装 Hermes Agent");
  }
  {
    ProfileHome home;  // found on PATH, but its interpreter does not exist, so it cannot be started
    fs::create_directories(home / "bin");
    test::write_file(home / "bin/hermes", "#!/nonexistent/interpreter\n");
    fs::permissions(home / "bin/hermes", fs::perms::owner_all);
    test::ScopedEnv path("PATH", (home / "bin").string());
    // A hermes that is found but cannot be started is reported as the first config set having
    // failed or timed out.
    EXPECT_EQ(home.apply("hermes", "k", "m"), "hermes config set model.default 执行失败或超时");
  }
}

}  // namespace
}  // namespace orvane
