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
      // A replaced line keeps its line end and loses its indentation, new lines take the file's first line
      // end, later matches stay, comments and "export" lines do not match.
      {"A=1\r\n  B=2\nB=3\n# C=0\nexport D=4", {{"B", "9"}, {"C", "5"}, {"D", "6"}},
       "A=1\r\nB=9\nB=3\n# C=0\nexport D=4\r\nC=5\r\nD=6\r\n"},
      {"", {{"K", "v"}, {"U", "https://x/v1"}}, "K=v\nU=https://x/v1\n"},
      {"B =1\nBB=2\n", {{"B", "x"}}, "B =1\nBB=2\nB=x\n"},
      {"\n\n", {{"K", "v"}}, "\n\nK=v\n"},
      {"K=old\nK=older", {{"K", "a=b \"c\""}}, "K='a=b \"c\"'\nK=older"},  // no final line break added
      {"\u3000K=wide-space\n", {{"K", "v"}}, "K=v\n"},
      {"K=1\r", {{"X", "2"}}, "K=1\r\nX=2\n"},  // a CRLF file cut off after its last "\r"
      {"A=1\rB=2\r\r\n", {{"B", "3"}}, "A=1\rB=2\r\r\nB=3\r\n"},  // a "\r" inside a line is no line end
      {"键=值\n", {{"KEY", "密钥"}}, "键=值\nKEY='密钥'\n"},
      {"K=same\r\n", {{"K", "same"}}, "K=same\r\n"},
      // A dotenv reader takes any bytes: a stray Latin-1 byte stays.
      {"# caf\xe9\r\nK=old\r\n", {{"K", "v"}}, "# caf\xe9\r\nK=v\r\n"},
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

TEST(UpsertEnvFile, BytesThatAreNotUtf8AreKeptAndNothingIsMovedAside) {
  TempDir dir;
  fs::path env = dir.path() / ".env";
  write_file(env, "NAME=caf\xe9\nK=old\n");
  ASSERT_TRUE(upsert_env_file(env, {{"K", "v"}}));
  EXPECT_EQ(read_file(env), "NAME=caf\xe9\nK=v\n");
  EXPECT_FALSE(fs::exists(dir.path() / ".env.orvane-bak"));
  // The same value again: the file is not written at all.
  const auto written = fs::last_write_time(env);
  ASSERT_TRUE(upsert_env_file(env, {{"K", "v"}}));
  EXPECT_EQ(fs::last_write_time(env), written);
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

TEST(MergeJsonFile, MergesInPlaceKeepingTheOrderAndTheSpacing) {
  TempDir dir;
  fs::path file = dir.path() / "s.json";
  write_file(file, R"({"b": 1, "env": {"Y": "2", "X": "1"}, "a": [1, 2], "Z": 1.5, "u": "中文 ✓", "n": 12345678901234})");
  ASSERT_TRUE(merge_json_file(file, Json::parse(R"({"env": {"Y": "3"}, "a": [9], "e": {}, "f": []})")));
  EXPECT_EQ(read_file(file),
            R"({"b": 1, "env": {"Y": "3", "X": "1"}, "a": [9], "Z": 1.5, "u": "中文 ✓", "n": 12345678901234, "e": {}, "f": []})");
  EXPECT_FALSE(fs::exists(dir.path() / "s.json.orvane-bak"));
}

TEST(MergeJsonFile, NumbersKeepTheirSpelling) {
  for (const char* number : {"18446744073709551617", "-9223372036854775809", "18446744073709551615",
                             "123456789012345678901234567890", "3.14159265358979323846264338327950288", "1e-400",
                             "0.30000000000000004", "1.10", "1E2", "-0.0"}) {
    TempDir dir;
    fs::path file = dir.path() / "n.json";
    const std::string before = std::string("{\"n\": ") + number + ", \"deep\": [{\"m\": " + number + "}]}";
    write_file(file, before);
    ASSERT_TRUE(merge_json_file(file, Json{{"k", "v"}})) << number;
    EXPECT_EQ(read_file(file), before.substr(0, before.size() - 1) + ", \"k\": \"v\"}") << number;
  }
}

TEST(MergeJsonFile, AFileThatIsNotAJsonObjectIsLeftAloneUnlessTheUserChoseToReplaceIt) {
  const std::string deep = "{\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::pair<std::string, std::string> cases[] = {  // content, reason ("": written)
      {"{\"a\": 1,}", "第 1 行：最后一项后面多了逗号"},
      {"// comment\n{\"a\": 1}", "第 1 行：有注释，但这个工具只读标准 JSON，不认注释"},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "第 3 行：缺少逗号或右花括号 }"},
      {"[1, 2]", "第 1 行：内容不是 JSON 对象"},
      {"\"text\"", "第 1 行：内容不是 JSON 对象"},
      {"\xff\xfe{}", "不是 UTF-8 文本"},
      {deep, "第 1 行：嵌套超过 512 层"},
      {"", ""},
      {"  \n", ""},
  };
  for (const auto& [content, reason] : cases) {
    TempDir dir;
    fs::path file = dir.path() / "c.json";
    write_file(file, content);
    auto merged = merge_json_file(file, Json{{"k", "v"}});
    if (reason.empty()) {
      ASSERT_TRUE(merged) << content;
      EXPECT_EQ(read_file(file), "{\n  \"k\": \"v\"\n}\n");
      continue;
    }
    ASSERT_FALSE(merged) << content;
    EXPECT_EQ(merged.error(), "配置文件有误：" + file.string() + " " + reason + "；未做任何修改");
    EXPECT_EQ(read_file(file), content);
    // The user's yes: the file is replaced (its old content is the history's to keep, not a backup's).
    ASSERT_TRUE(merge_json_file(file, Json{{"k", "v"}}, FileAccess::keep, ReadAs{.replace_unreadable = true}));
    EXPECT_EQ(read_file(file), "{\n  \"k\": \"v\"\n}\n");
    EXPECT_FALSE(fs::exists(dir.path() / "c.json.orvane-bak"));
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

// A write killed before its rename leaves its temporary file, which may hold a key: the next write of the
// same file removes those an hour old, and leaves a fresh one (a write under way) and other files alone.
TEST(WriteTextFile, TemporariesOfKilledWritesAreRemovedByTheNextWrite) {
  TempDir dir;
  const fs::path stale = dir.path() / ".auth.json.orvane-tmp-Ab12Cd";
  const fs::path fresh = dir.path() / ".auth.json.orvane-tmp-Ef34Gh";
  const fs::path other = dir.path() / ".other.json.orvane-tmp-Ij56Kl";
  for (const fs::path& file : {stale, fresh, other}) write_file(file, "{\"key\": \"sk-left-behind\"}");
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_TRUE(write_text_file(dir.path() / "auth.json", "{}"));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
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
