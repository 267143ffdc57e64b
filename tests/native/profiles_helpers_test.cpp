#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

#include "formats/json_pretty.h"
#include "platform/process.h"
#include "catalogue/probe.h"
#include "profiles/env_values.h"
#include "profiles/file_helpers.h"
#include "profiles/text_checks.h"
#include "support/fixtures.h"
#include "support/recording_fakes.h"

namespace orvane {
namespace {

using test::mode_of;
using test::read_file;
using test::TempDir;
using test::write_file;

// Sets the process's file-creation mask and restores the old one on destruction.
struct ScopedUmask {
  mode_t old;
  explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old); }
};


TEST(UpsertEnvText, TableOfCases) {
  struct Case {
    const char* text;
    EnvPairs pairs;
    const char* expected;
  };
  const Case cases[] = {
      // CRLF line ends go, the first match is replaced without its indentation, later ones stay,
      // comments and "export" lines do not match.
      {"A=1\r\n  B=2\nB=3\n# C=0\nexport D=4", {{"B", "9"}, {"C", "5"}, {"D", "6"}},
       "A=1\nB=9\nB=3\n# C=0\nexport D=4\nC=5\nD=6\n"},
      {"", {{"K", "v"}, {"U", "https://x/v1"}}, "K=v\nU=https://x/v1\n"},
      {"B =1\nBB=2\n", {{"B", "x"}}, "B =1\nBB=2\nB=x\n"},
      {"\n\n", {{"K", "v"}}, "\n\nK=v\n"},
      {"K=old\nK=older", {{"K", "a=b \"c\""}}, "K='a=b \"c\"'\nK=older\n"},
      {"\u3000K=wide-space\n", {{"K", "v"}}, "K=v\n"},
      {"K=1\r", {{"X", "2"}}, "K=1\nX=2\n"},  // a CRLF file cut off after its last "\r"
      {"A=1\rB=2\r\r\n", {{"B", "3"}}, "A=1\rB=2\nB=3\n"},  // a "\r" inside a line is no line end
      {"键=值\n", {{"KEY", "密钥"}}, "键=值\nKEY='密钥'\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(upsert_env_text(c.text, c.pairs), c.expected) << c.text;
}

TEST(UpsertEnvFile, MissingFileInMissingDirectory) {
  TempDir dir;
  fs::path env = dir.path() / "a" / "b" / ".env";
  ASSERT_TRUE(upsert_env_file(env, {{"K", "v"}}));
  EXPECT_EQ(read_file(env), "K=v\n");
  EXPECT_EQ(mode_of(env), 0600u);
}

TEST(UpsertEnvFile, FileThatIsNotTextIsBackedUpBeforeItIsReplaced) {
  TempDir dir;
  fs::path env = dir.path() / ".env";
  const std::string latin1 = "NAME=caf\xe9\nK=old\n";
  write_file(env, latin1);
  ASSERT_TRUE(upsert_env_file(env, {{"K", "v"}}));
  EXPECT_EQ(read_file(env), "K=v\n");
  EXPECT_EQ(read_file(dir.path() / ".env.orvane-bak"), latin1);
}

// Values as a user may paste them: each must come back exactly, from a shell that sources the file and
// from a dotenv reader, and must never run anything.
const std::pair<std::string, std::optional<std::string>> kEnvValues[] = {
    {"sk-abc_123", "sk-abc_123"},
    {"https://relay.example/v1", "https://relay.example/v1"},
    {"a=b,c@d%e+f:g", "a=b,c@d%e+f:g"},
    {"", ""},
    {"$(touch PWNED)", "'$(touch PWNED)'"},
    {"`touch PWNED`", "'`touch PWNED`'"},
    {"${HOME}", "'${HOME}'"},
    {"a b  c", "'a b  c'"},
    {" lead and trail ", "' lead and trail '"},
    {"#comment", "'#comment'"},
    {"x #y", "'x #y'"},
    {"back\\slash\\", "'back\\slash\\'"},
    {"\\n", "'\\n'"},
    {"say \"hi\"", "'say \"hi\"'"},
    {"~/x", "'~/x'"},
    {"a;b|c&d>e<f*g?h[i](j){k}!", "'a;b|c&d>e<f*g?h[i](j){k}!'"},
    {"a\tb", "'a\tb'"},
    {"密钥 ünï", "'密钥 ünï'"},
    {"-p evil", "'-p evil'"},
    {"it's", "\"it's\""},
    {"it's a 'key'", "\"it's a 'key'\""},
    {"it's $(touch PWNED)", std::nullopt},
    {"it's \"x\"", std::nullopt},
    {"it's \\", std::nullopt},
    {"line\nbreak", std::nullopt},
    {"cr\rx", std::nullopt},
};

TEST(EnvValueText, PlainQuotedOrRefused) {
  for (const auto& [value, text] : kEnvValues) {
    EXPECT_EQ(env_value_text(value), text) << value;
    if (text) {
      EXPECT_EQ(env_value_unquoted(*text), value);
    }
  }
}

TEST(UpsertEnvFile, ValuesReadBackExactlyWhenTheFileIsSourced) {
  TempDir dir;
  fs::path env = dir.path() / ".env";
  write_file(env, "# mine\nV0=old\n");
  EnvPairs pairs;
  std::string script = "cd \"$1\" && . ./.env && printf '%s\\000'";
  for (const auto& [value, text] : kEnvValues) {
    if (!text) continue;
    pairs.emplace_back("V" + std::to_string(pairs.size()), value);
    script += " \"$" + pairs.back().first + "\"";
  }
  ASSERT_TRUE(upsert_env_file(env, pairs));
  auto run = run_with_time_limit({"/bin/sh", "-c", script, "sh", dir.path().string()}, 10);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->exit_status, 0) << run->err;
  std::vector<std::string> read_back = test::split_at(run->out, '\0');
  ASSERT_EQ(read_back.size(), pairs.size()) << run->out;
  for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(read_back[i], pairs[i].second) << pairs[i].first;
  EXPECT_FALSE(fs::exists(dir.path() / "PWNED"));
  EXPECT_EQ(read_file(env)->substr(0, 7), "# mine\n");
}

TEST(UpsertEnvFile, AValueWithNoSafeFormIsRefusedAndNothingChanges) {
  TempDir dir;
  fs::path env = dir.path() / ".env";
  write_file(env, "K=old\n");
  auto written = upsert_env_file(env, {{"A", "fine"}, {"K", "it's $(touch PWNED)"}});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "写入失败: K 的值无法安全写入 .env 文件（含换行，或同时含单引号与 $ ` \\ \" 之一）");
  EXPECT_EQ(read_file(env), "K=old\n");
}

TEST(DeepMerge, ObjectsMergeAndEverythingElseIsReplaced) {
  Json target = Json::parse(R"({"b": 1, "env": {"X": "1", "Y": "2"}, "a": [1, 2], "s": {"k": 1}, "o": "text"})");
  deep_merge(target, Json::parse(R"({"env": {"Y": "3"}, "a": [9], "s": null, "o": {"n": {"m": true}}, "new": {}})"));
  EXPECT_EQ(target, Json::parse(R"({"a": [9], "b": 1, "env": {"X": "1", "Y": "3"}, "s": null,
                                    "o": {"n": {"m": true}}, "new": {}})"));
}

TEST(MergeJsonFile, MergesSortsAndWritesThePrettyForm) {
  TempDir dir;
  fs::path file = dir.path() / "s.json";
  write_file(file, R"({"b": 1, "env": {"Y": "2", "X": "1"}, "a": [1, 2], "Z": 1.5, "u": "中文 ✓", "n": 12345678901234})");
  ASSERT_TRUE(merge_json_file(file, Json::parse(R"({"env": {"Y": "3"}, "a": [9], "e": {}, "f": []})")));
  EXPECT_EQ(read_file(file),
            "{\n  \"Z\": 1.5,\n  \"a\": [\n    9\n  ],\n  \"b\": 1,\n  \"e\": {},\n  \"env\": {\n    \"X\": \"1\",\n"
            "    \"Y\": \"3\"\n  },\n  \"f\": [],\n  \"n\": 12345678901234,\n  \"u\": \"中文 ✓\"\n}");
  EXPECT_FALSE(fs::exists(dir.path() / "s.json.orvane-bak"));
}

TEST(MergeJsonFile, NumbersKeepTheirDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"18446744073709551617", "18446744073709551617"},  // one beyond 64 bits
      {"-9223372036854775809", "-9223372036854775809"},
      {"18446744073709551615", "18446744073709551615"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"3.14159265358979323846264338327950288", "3.14159265358979323846264338327950288"},
      {"1e-400", "1e-400"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"1.10", "1.1"},  // the same value in its shortest form
      {"1E2", "100.0"},
      {"-0.0", "-0.0"},
  };
  for (const auto& [number, written] : cases) {
    TempDir dir;
    fs::path file = dir.path() / "n.json";
    write_file(file, std::string("{\"n\": ") + number + ", \"deep\": [{\"m\": " + number + "}]}");
    ASSERT_TRUE(merge_json_file(file, Json{{"k", "v"}})) << number;
    EXPECT_EQ(read_file(file), std::string("{\n  \"deep\": [\n    {\n      \"m\": ") + written +
                                   "\n    }\n  ],\n  \"k\": \"v\",\n  \"n\": " + written + "\n}")
        << number;
    EXPECT_FALSE(fs::exists(dir.path() / "n.json.orvane-bak")) << number;
  }
}

TEST(MergeJsonFile, UnusableContentCountsAsEmptyAndIsBackedUp) {
  struct Case {
    std::string content;
    bool backed_up;
  };
  const Case cases[] = {
      {"{\"a\": 1,}", true},           // invalid JSON
      {"// comment\n{\"a\": 1}", true},  // comments are not JSON
      {"[1, 2]", true},                // not an object
      {"\"text\"", true},
      {"\xff\xfe{}", true},            // not UTF-8
      {"{\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}", true},
      {"", false},                     // nothing to keep
      {"  \n", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::path file = dir.path() / "c.json";
    write_file(file, c.content);
    ASSERT_TRUE(merge_json_file(file, Json{{"k", "v"}})) << c.content;
    EXPECT_EQ(read_file(file), "{\n  \"k\": \"v\"\n}") << c.content;
    fs::path backup = dir.path() / "c.json.orvane-bak";
    EXPECT_EQ(fs::exists(backup), c.backed_up) << c.content;
    if (c.backed_up) {
      EXPECT_EQ(read_file(backup), c.content);
    }
  }
}

TEST(WriteTextFile, NewFilesAreOwnerOnlyAndExistingFilesKeepTheirModeUnlessTheyHoldAKey) {
  struct Case {
    std::optional<unsigned> before;  // none: no file yet
    FileAccess access;
    unsigned after;
  };
  const Case cases[] = {
      {std::nullopt, FileAccess::keep, 0600},  {std::nullopt, FileAccess::owner_only, 0600},
      {0640, FileAccess::keep, 0640},          {0644, FileAccess::owner_only, 0600},
      {0755, FileAccess::owner_only, 0700},    {0400, FileAccess::owner_only, 0400},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::path file = dir.path() / "f.txt";
    if (c.before) {
      write_file(file, "old");
      ::chmod(file.c_str(), *c.before);
    }
    ASSERT_TRUE(write_text_file(file, "new", c.access)) << c.after;
    EXPECT_EQ(read_file(file), "new");
    EXPECT_EQ(mode_of(file), c.after) << std::oct << c.before.value_or(0);
    // no temporary files are left behind
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST(WriteTextFile, NewFoldersForKeysAreOwnerOnlyAndExistingOnesStayAsTheyAre) {
  TempDir dir;
  fs::create_directories(dir.path() / "shared");
  ::chmod((dir.path() / "shared").c_str(), 0755);
  ASSERT_TRUE(write_text_file(dir.path() / "shared" / "a" / "b" / "key.json", "k", FileAccess::owner_only));
  EXPECT_EQ(mode_of(dir.path() / "shared"), 0755u);
  EXPECT_EQ(mode_of(dir.path() / "shared" / "a"), 0700u);
  EXPECT_EQ(mode_of(dir.path() / "shared" / "a" / "b"), 0700u);
  ScopedUmask mask(022);
  ASSERT_TRUE(write_text_file(dir.path() / "plain" / "settings.json", "s"));
  EXPECT_EQ(mode_of(dir.path() / "plain"), 0755u);
}

TEST(WriteTextFile, SymlinkHasItsTargetReplaced) {
  TempDir dir;
  fs::path real = dir.path() / "dotfiles" / "settings.json";
  write_file(real, "old");
  fs::path link = dir.path() / "settings.json";
  fs::create_symlink("dotfiles/settings.json", link);
  ASSERT_TRUE(write_text_file(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
}

TEST(WriteTextFile, AFinalTargetThatIsNotARegularFileIsRefusedAndLeftAsItIs) {
  TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A device node of our own in the scratch folder, with the numbers of the null device.
  const fs::path device = dir.path() / "device";
  if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod needs root here: " << std::strerror(errno);
  fs::create_symlink(device, dir.path() / "to-device");
  fs::create_symlink("fifo", dir.path() / "to-fifo");
  fs::create_symlink("to-fifo", dir.path() / "to-link-to-fifo");
  struct Case {
    std::string written;
    fs::path target;
  };
  const Case cases[] = {
      {"fifo", fifo}, {"device", device}, {"to-device", device}, {"to-fifo", fifo}, {"to-link-to-fifo", fifo}};
  for (const Case& c : cases) {
    for (FileAccess access : {FileAccess::keep, FileAccess::owner_only}) {
      auto written = write_text_file(dir.path() / c.written, "{\"key\": \"sk-1\"}", access);
      ASSERT_FALSE(written) << c.written;
      EXPECT_EQ(written.error(), "写入失败: " + c.target.string() + " 不是普通文件，未做任何修改") << c.written;
    }
  }
  struct stat st;
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "to-device"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);  // no temporary file
}

TEST(WriteTextFile, FailureTexts) {
  TempDir dir;
  write_file(dir.path() / "plain", "a file where a directory should be");
  fs::create_directories(dir.path() / "a-directory");
  fs::create_symlink("loop", dir.path() / "loop");
  using platform::os_error_text;
  struct Case {
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {"relative-without-parent", "无效路径"},
      {dir.path() / "plain" / "f.json", "创建目录失败: " + os_error_text(ENOTDIR)},
      {dir.path() / "plain" / "sub" / "f.json", "创建目录失败: " + os_error_text(ENOTDIR)},
      {dir.path() / "a-directory", "写入失败: " + os_error_text(EISDIR)},
      {dir.path() / "loop", "写入失败: " + os_error_text(ELOOP)},
  };
  for (const Case& c : cases) {
    auto written = write_text_file(c.path, "x");
    ASSERT_FALSE(written) << c.path;
    EXPECT_EQ(written.error(), c.error) << c.path;
  }
}

TEST(PrettyJson, SortedByBytesTwoSpacesNoFinalNewline) {
  Json value = Json::parse(R"({"provider": {"b": [], "a": {}}, "model": 0.1, "$schema": "s", "Zed": "é\"\n", "big": -7})");
  EXPECT_EQ(to_pretty_json(value).value(),
            "{\n  \"$schema\": \"s\",\n  \"Zed\": \"é\\\"\\n\",\n  \"big\": -7,\n  \"model\": 0.1,\n"
            "  \"provider\": {\n    \"a\": {},\n    \"b\": []\n  }\n}");
  EXPECT_FALSE(to_pretty_json(Json("\xff")).has_value());
}

TEST(TextChecks, TrimAndControlCharacters) {
  EXPECT_EQ(trim_unicode_whitespace("\u3000\t key \u00a0\n"), "key");
  EXPECT_EQ(trim_unicode_whitespace("\u2003\u2028"), "");
  EXPECT_EQ(trim_unicode_whitespace("中 文"), "中 文");
  const std::string bad[] = {"a\nb", "a\rb", "a\tb", "a\x7f", "a\u0085b", "a\u2028b", std::string("a\0b", 3)};
  for (const std::string& s : bad) EXPECT_TRUE(has_control_characters(s)) << s;
  for (const std::string s : {"sk-abc", "中文 key", "a b"}) EXPECT_FALSE(has_control_characters(s)) << s;
}

}  // namespace
}  // namespace orvane
