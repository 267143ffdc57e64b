// Recording the change history: what an entry keeps, where it lives, when recording stops a change, and
// pruning.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "history/base64.h"
#include "history/config_history.h"
#include "history/history_commands.h"
#include "history/history_store.h"
#include "history/restore_config.h"
#include "history/sha256.h"
#include "platform/data_dir.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

using test::ProfileHome;

WriteResult write_both(const fs::path& a, const fs::path& b) {
  if (auto written = write_text_file(a, "a=2\n"); !written) return written;
  return write_text_file(b, "{\"new\":true}");
}

TEST(ConfigHistory, AnEntryKeepsBytesAndModesBeforeAndWhatWasWritten) {
  ProfileHome home;
  const fs::path kept = home / ".tool/a.env", created = home / ".tool/b.json", removed = home / ".tool/c.txt";
  home.write(".tool/a.env", "a=1\n");
  fs::permissions(kept, fs::perms(0640));
  home.write(".tool/c.txt", "old");
  const fs::path fifo = home / ".tool/pipe";  // not a file: counts as absent, and reading it never waits
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(
      with_config_history({"codex", "接入澄岚中转", "gpt-5.5", "relay"}, {kept, created, removed, fifo}, [&] {
        fs::remove(removed);
        return write_both(kept, created);
      }));

  std::vector<HistoryEntry> entries = load_entries("codex");
  ASSERT_EQ(entries.size(), 1u);
  const HistoryEntry& entry = entries.front();
  EXPECT_EQ(entry.action.action, "接入澄岚中转");
  EXPECT_EQ(entry.action.model, "gpt-5.5");
  EXPECT_EQ(entry.action.route, "relay");
  ASSERT_TRUE(entry.complete());
  ASSERT_EQ(entry.files.size(), 4u);
  EXPECT_EQ(entry.files[0].before, (StoredState{sha256_hex("a=1\n"), 0640}));
  EXPECT_EQ(load_content(entry, entry.files[0].before), "a=1\n");
  EXPECT_EQ(entry.files[0].after->hash, sha256_hex("a=2\n"));
  EXPECT_EQ(entry.files[1].before, StoredState{});
  EXPECT_EQ(load_content(entry, entry.files[1].before), std::nullopt);
  EXPECT_EQ(entry.files[1].after, (StoredState{sha256_hex("{\"new\":true}"), 0600}));
  EXPECT_EQ(load_content(entry, *entry.files[1].after), "{\"new\":true}");
  EXPECT_EQ(load_content(entry, entry.files[2].before), "old");
  EXPECT_EQ(entry.files[2].after->hash, "absent");
  EXPECT_EQ(entry.files[3].before, StoredState{});
  EXPECT_EQ(load_entry(entry.id)->files[1].after, entry.files[1].after);

  // Only the owner may enter the folders or read the entries: they hold the files' keys.
  EXPECT_EQ(test::mode_of(home.history_dir().parent_path()), 0700u);
  EXPECT_EQ(test::mode_of(home.history_dir()), 0700u);
  EXPECT_EQ(test::mode_of(home.history_dir() / "codex"), 0700u);
  for (const auto& file : fs::recursive_directory_iterator(home.history_dir() / "codex"))
    EXPECT_EQ(test::mode_of(file.path()), file.is_directory() ? 0700u : 0600u) << file.path();
}

TEST(ConfigHistory, WhenRecordingFailsTheChangeDoesNotRun) {
  struct Case {
    const char* name;
    std::string data_home;        // XDG_DATA_HOME, relative to the home
    std::string file;             // the file to record, relative to the home
    std::string expected_prefix;  // of the failure text
  };
  const Case cases[] = {
      {"data folder is a file", "blocked", ".tool/a.json", "记录历史失败: "},
      {"recorded file cannot be read", "data", ".tool/loop.json", "记录历史失败: "},
  };
  for (const Case& c : cases) {
    ProfileHome home;
    home.write("blocked", "not a folder");
    home.write(".tool/a.json", "{}");
    fs::create_symlink("loop.json", home / ".tool/loop.json");  // a link to itself: opening it fails
    test::ScopedEnv data("XDG_DATA_HOME", (home / c.data_home).string());
    bool ran = false;
    auto result = with_config_history({"nanobot", "接入澄岚中转", "m", "relay"}, {home / c.file}, [&] {
      ran = true;
      return WriteResult{};
    });
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().starts_with(c.expected_prefix)) << c.name << ": " << result.error();
    EXPECT_GT(result.error().size(), c.expected_prefix.size()) << c.name << ": the text says why";
    EXPECT_FALSE(ran) << c.name;
  }
}

// Orvane's data folder, the history folder or a tool's history folder that is a link, another user's or
// open to others: the change is refused with a text that says which folder and why, and nothing there,
// nor where a link points, is changed.
TEST(ConfigHistory, AnUnsafePrivateFolderIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::string folder;  // under the data home
    const char* how;     // "link" (to an open folder elsewhere), "open" (mode 0777) or "foreign"
    std::string said;    // in the failure text
  };
  const Case cases[] = {
      {"data folder is a link", "orvane", "link", "是符号链接"},
      {"data folder is open to all", "orvane", "open", "的权限是 777"},
      {"data folder is another user's", "orvane", "foreign", "不属于当前用户"},
      {"history folder is a link", "orvane/history", "link", "是符号链接"},
      {"a tool's history folder is a link", "orvane/history/codex", "link", "是符号链接"},
      {"a tool's history folder is open to all", "orvane/history/codex", "open", "的权限是 777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string_view(c.how) == "foreign" && ::geteuid() != 0)
      continue;  // only root can give a folder away
    ProfileHome home;
    test::TempDir elsewhere;
    const fs::path data = home.history_dir().parent_path().parent_path(), folder = data / c.folder;
    fs::create_directories(folder.parent_path());
    for (fs::path dir = folder.parent_path(); dir != data; dir = dir.parent_path())
      ::chmod(dir.c_str(), 0700);
    const fs::path open = std::string_view(c.how) == "link" ? elsewhere.path() / "open" : folder;
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), std::string_view(c.how) == "foreign" ? 0700 : 0777), 0);
    if (std::string_view(c.how) == "foreign") {
      ASSERT_EQ(::chown(open.c_str(), 65534, 65534), 0);
    }
    if (std::string_view(c.how) == "link") fs::create_directory_symlink(open, folder);
    home.write(".codex/config.toml", "model = \"a\"\n");

    bool ran = false;
    auto result =
        with_config_history({"codex", "接入澄岚中转", "m", "relay"}, {home / ".codex/config.toml"}, [&] {
          ran = true;
          return write_text_file(home / ".codex/config.toml", "model = \"b\"\n");
        });
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(folder.string()), std::string::npos) << result.error();
    EXPECT_NE(result.error().find(c.said), std::string::npos) << result.error();
    EXPECT_FALSE(ran);
    EXPECT_EQ(home.read(".codex/config.toml"), "model = \"a\"\n");
    struct stat st {};
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, std::string_view(c.how) == "foreign" ? 0700u : 0777u);
    EXPECT_EQ(st.st_uid, std::string_view(c.how) == "foreign" ? 65534u : ::geteuid());
    EXPECT_TRUE(fs::is_empty(open));
    EXPECT_TRUE(load_entries("codex").empty());
  }
}

TEST(ConfigHistory, AFailedChangeKeepsItsEntryOnlyWhenItTouchedAFile) {
  struct Case {
    const char* name;
    bool writes_first;
    std::size_t entries;
  };
  for (const Case& c :
       {Case{"nothing written", false, 0}, Case{"first file written, then failed", true, 1}}) {
    ProfileHome home;
    auto result =
        with_config_history({"gemini", "接入澄岚中转", "m", "relay"}, {home / "a", home / "b"}, [&] {
          if (c.writes_first) (void)write_text_file(home / "a", "x");
          return WriteResult(std::unexpected(std::string("写入失败: 磁盘已满")));
        });
    EXPECT_EQ(result.error(), "写入失败: 磁盘已满") << c.name;
    EXPECT_EQ(load_entries("gemini").size(), c.entries) << c.name;
  }
}

// A damaged index is never taken for an empty history nor written over: reading says the history is
// damaged, and the next change moves the index aside as it was (index.json.damaged-<time>) and starts a
// new one.
TEST(ConfigHistory, ADamagedIndexIsSaidAndKeptAside) {
  ProfileHome home;
  const auto change = [&](const std::string& text) {
    return with_config_history({"gemini", "接入澄岚中转", "m", "relay"}, {home / "a"},
                               [&] { return write_text_file(home / "a", text); });
  };
  ASSERT_TRUE(change("1"));
  const std::string id = load_entries("gemini").at(0).id;
  const fs::path index = home.history_dir() / "gemini" / "index.json";
  for (const std::string& damaged : {std::string("{\"layout\":2,\"entries\":[{\"id\""), std::string("[]"),
                                    std::string("{\"entries\":7}")}) {
    SCOPED_TRACE(damaged);
    test::write_file(index, damaged);
    auto shown = list_config_history_command(Args{});
    ASSERT_FALSE(shown);
    EXPECT_TRUE(shown.error().starts_with("历史记录已损坏")) << shown.error();
    auto entry = load_entry(id);
    ASSERT_FALSE(entry);
    EXPECT_TRUE(entry.error().starts_with("历史记录已损坏")) << entry.error();
    EXPECT_EQ(test::read_file(index), damaged) << "left as it was";

    ASSERT_TRUE(change(damaged));
    std::vector<fs::path> aside;
    for (const auto& file : fs::directory_iterator(index.parent_path()))
      if (file.path().filename().string().starts_with("index.json.damaged-")) aside.push_back(file.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::read_file(aside[0]), damaged);
    EXPECT_EQ(test::mode_of(aside[0]), 0600u);
    EXPECT_EQ(load_entries("gemini").size(), 1u);
    ASSERT_TRUE(list_config_history_command(Args{}));
    fs::remove(aside[0]);
  }
}

TEST(ConfigHistory, KeepsTheNewestFiftyEntriesOfEachToolAndNoUserFileGoes) {
  ProfileHome home;
  auto record = [&](const std::string& tool, int n) {
    ASSERT_TRUE(with_config_history({tool, "接入澄岚中转", "m" + std::to_string(n), "relay"}, {home / tool},
                                    [&] { return write_text_file(home / tool, std::to_string(n)); }));
  };
  for (int n = 0; n < 53; ++n) record("codex", n);
  for (int n = 0; n < 2; ++n) record("claude", n);
  std::vector<HistoryEntry> codex = load_entries("codex");
  ASSERT_EQ(codex.size(), 50u);
  EXPECT_EQ(codex.front().action.model, "m52");
  EXPECT_EQ(codex.back().action.model, "m3");
  EXPECT_EQ(load_entries("claude").size(), 2u);
  EXPECT_EQ(load_entries(std::nullopt).size(), 52u);
  EXPECT_EQ(home.read("codex"), "52");
  // The contents of the pruned entries went with them: m2's "2" was the last one "m3" did not name.
  std::set<std::string> kept;
  for (const auto& file : fs::directory_iterator(home.history_dir() / "codex" / "objects"))
    kept.insert(file.path().filename().string());
  std::set<std::string> named;
  for (const HistoryEntry& entry : codex)
    for (const HistoryFile& file : entry.files)
      for (const StoredState& state : {file.before, *file.after})
        if (state.hash != "absent") named.insert(state.hash);
  EXPECT_EQ(kept, named);
  EXPECT_EQ(named.size(), 51u);
}

TEST(ConfigHistory, AFolderOfTheFirstLayoutIsConvertedOnce) {
  ProfileHome home;
  const fs::path dir = home.history_dir() / "codex";
  const fs::path config = home / ".codex/config.toml";
  home.write(".codex/config.toml", "model = \"gpt-5.5\"\n");
  // An entry as the first layout kept it: the bytes before in base64, what was written in the after file.
  test::write_file(dir / "1765900000000000-abcd.json",
                   R"({"id":"1765900000000000-abcd","time":1765900000000000,"toolId":"codex","action":"接入澄岚中转",)"
                   R"("model":"gpt-5.5","route":"relay","files":[{"path":")" + config.string() + R"(","before":")" +
                       base64_encode("model = \"o3\"\n") + R"(","mode":420}]})");
  test::write_file(dir / "1765900000000000-abcd.after.json",
                   R"({"files":[{"after":")" + base64_encode("model = \"gpt-5.5\"\n") + R"(","mode":384,"hash":")" +
                       sha256_hex("model = \"gpt-5.5\"\n") + R"("}]})");
  for (fs::path folder = dir; folder != home.history_dir().parent_path().parent_path();
       folder = folder.parent_path())
    fs::permissions(folder, fs::perms::owner_all);  // as that layout made them

  std::vector<HistoryEntry> entries = load_entries("codex");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].summary_before.model, "o3");
  EXPECT_EQ(entries[0].summary_after.model, "gpt-5.5");
  EXPECT_EQ(load_content(entries[0], entries[0].files[0].before), "model = \"o3\"\n");
  EXPECT_FALSE(fs::exists(dir / "1765900000000000-abcd.json"));
  EXPECT_FALSE(fs::exists(dir / "1765900000000000-abcd.after.json"));
  EXPECT_TRUE(fs::exists(dir / "index.json"));
  ASSERT_TRUE(restore_config(entries[0].id, false).has_value());
  EXPECT_EQ(home.read(".codex/config.toml"), "model = \"o3\"\n");
  EXPECT_EQ(test::mode_of(config), 0644u);
}

TEST(ConfigHistory, EntryIdsFromOutsideNeverLeaveTheHistoryFolder) {
  ProfileHome home;
  ASSERT_TRUE(with_config_history({"codex", "接入澄岚中转", "", ""}, {home / "f"}, [] {
                return WriteResult{};
              }).has_value());
  for (const char* id : {"", "../codex", "1-abcd/../../x", "12345", "1-ABCD", "1-abcd.json"})
    EXPECT_EQ(load_entry(id).error(), "找不到该历史记录") << id;
  EXPECT_TRUE(load_entries("../codex").empty());
}

TEST(Sha256, KnownDigests) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(sha256_hex(input), digest) << input.size();
}

TEST(Base64, RoundTripsAnyBytesAndRefusesOtherText) {
  for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                            std::string("\xff\x00\x80\n", 4), std::string("密钥 sk-1234")})
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
  for (const char* text : {"Zm9", "Zm9v!A==", "Zg=v", "=Zm9"})
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
}

// Orvane's data folder, and where applications keep their settings (VS Code's user mcp.json lies under it).
TEST(DesktopFolders, FollowEachDesktopsConvention) {
  using platform::Flavour;
  const auto data = platform::app_data_dir_for, settings = platform::app_settings_dir_for;
  struct Case {
    decltype(data) folder;
    Flavour flavour;
    std::optional<std::string> xdg;
    fs::path expected;
  };
  const Case cases[] = {
      {data, Flavour::linux_desktop, std::nullopt, "/home/u/.local/share/orvane"},
      {data, Flavour::linux_desktop, "/data", "/data/orvane"},
      {data, Flavour::linux_desktop, "relative/data", "/home/u/.local/share/orvane"},
      {data, Flavour::macos, "/data", "/home/u/Library/Application Support/orvane"},
      {settings, Flavour::linux_desktop, std::nullopt, "/home/u/.config"},
      {settings, Flavour::linux_desktop, "/conf", "/conf"},
      {settings, Flavour::linux_desktop, "relative/conf", "/home/u/.config"},
      {settings, Flavour::macos, "/conf", "/home/u/Library/Application Support"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.folder(c.flavour, "/home/u", c.xdg), c.expected) << c.xdg.value_or("-");
}

}  // namespace
}  // namespace orvane
