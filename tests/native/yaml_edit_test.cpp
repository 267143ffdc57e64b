// YAML files edited in place: the editor itself on small documents, and every writer of a YAML file
// (Continue's config.yaml through a profile and the MCP writes, Aider's options through a profile) over
// hand-formatted files, where only the lines of the entries written change and every other byte stays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "catalogue/tool_config.h"
#include "catalogue/tool_records.h"
#include "formats/yaml_edit.h"
#include "history/history_store.h"
#include "mcp/mcp_changes.h"
#include "mcp/mcp_files.h"
#include "mcp/mcp_server.h"
#include "profiles/yaml_file.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;

// The key passed to every profile apply; expect_values searches the written file for it to prove
// the key landed.
constexpr const char* kYamlKey = "sk-relay-key-5d2e8b17";

// ---- The editor on its own --------------------------------------------------------------------

// Each document changed by a JSON merge patch of its values gives exactly the text expected.
TEST(YamlEdit, ChangesOnlyWhatDiffers) {
  // A named row: the text before, a JSON merge patch of its values, and the exact text expected
  // after.
  struct Case {
    const char* name;
    std::string before;
    const char* patch;
    std::string after;
  };
  // Keys added are written after the existing ones, in sorted order. Bare n and y keys are quoted
  // like the values true, null and yes. A removed member takes its lines with it, but a comment
  // indented inside it stays. New lines follow CRLF, and a missing final break stays missing. New
  // members go before a "..." end marker.
  const Case cases[] = {
      {"a value keeps its line's comment and its quotes", "a: 'x'   # why\nb: \"y\"\nc: z\n",
       R"({"a": "it's", "b": "q", "c": "w"})", "a: 'it''s'   # why\nb: \"q\"\nc: w\n"},
      {"strings a reader would take for something else are quoted", "k: v\n",
       R"({"k": "1.5", "t": "true", "n": "null", "y": "yes", "d": "2024-01-02", "s": "a: b", "e": "", "m": "-y"})",
       "k: \"1.5\"\nd: \"2024-01-02\"\ne: \"\"\nm: \"-y\"\n"
       "\"n\": \"null\"\ns: \"a: b\"\nt: \"true\"\n\"y\": \"yes\"\n"},
      {"keys that need quotes are quoted", "a: 1\n", R"({"b c": 1, "x: y": 2, "#": 3})",
       "a: 1\n\"#\": 3\nb c: 1\n\"x: y\": 2\n"},
      {"a flat flow list stays a flow list", "roles: [chat, autocomplete]  # mine\n",
       R"({"roles": ["chat", "edit", "apply"]})", "roles: [chat, edit, apply]  # mine\n"},
      {"a flow list that becomes a mapping is written in block style", "c: [{provider: code}]\n",
       R"({"c": {"p": ["code"]}})", "c:\n  p:\n    - code\n"},
      {"a new nested value follows the file's indentation", "a:\n    b: 1\nl:\n- x\n",
       R"({"new": {"m": [1, {"name": "p", "q": "r"}]}})",
       "a:\n    b: 1\nl:\n- x\nnew:\n    m:\n    - 1\n    - name: p\n      q: r\n"},
      {"CRLF, no final line break", "a: 1\r\nb: 2", R"({"b": 3, "c": 4})", "a: 1\r\nb: 3\r\nc: 4"},
      {"BOM and document start", "\xEF\xBB\xBF---\n# c\na: 1\n", R"({"b": "x"})",
       "\xEF\xBB\xBF---\n# c\na: 1\nb: x\n"},
      {"comments only", "# nothing yet\n", R"({"a": "b"})", "# nothing yet\na: b\n"},
      {"an empty file", "", R"({"a": {"b": ["c"]}})", "a:\n  b:\n    - c\n"},
      {"a member taken out with its lines", "a: 1\nb:\n  c: 2\n  # inside\nd: 3\n", R"({"b": null})",
       "a: 1\n  # inside\nd: 3\n"},
      {"an item changed member by member", "l:\n  - name: a\n    v: 1   # one\n    w: [x]\n  - name: b\n",
       R"({"l": [{"name": "a", "v": 2, "w": ["x"]}, {"name": "b"}]})",
       "l:\n  - name: a\n    v: 2   # one\n    w: [x]\n  - name: b\n"},
      {"an empty list after its last entry went", "l: []\n", R"({"l": [{"name": "a"}]})",
       "l:\n  - name: a\n"},
      {"block scalars, secrets and a comment at the margin are looked through",
       "models:\n  - name: Claude\n    apiKey: ${{ secrets.KEY }}\n    chat:\n      system: |\n"
       "        Be kind.\n\n        Be brief.\n# at the margin\n  - name: \"Old\"\n    model: x\n"
       "rules:\n  - Always answer\n",
       R"({"models": [{"name": "Claude", "apiKey": "${{ secrets.KEY }}", "chat": {"system": "Be kind.\n\nBe brief.\n"}},
                      {"name": "Old", "model": "z"}]})",
       "models:\n  - name: Claude\n    apiKey: ${{ secrets.KEY }}\n    chat:\n      system: |\n"
       "        Be kind.\n\n        Be brief.\n# at the margin\n  - name: \"Old\"\n    model: z\n"
       "rules:\n  - Always answer\n"},
      {"a value over several lines replaced whole", "a: \"one\n  two\"  # c\nb: 1\n", R"({"a": "x"})",
       "a: \"x\"  # c\nb: 1\n"},
      {"before the document end marker", "a: 1\n...\n", R"({"b": 2})", "a: 1\nb: 2\n...\n"},
      {"the last member out after a block scalar, without a final line break", "a: |\n  text\n\nc: 1",
       R"({"c": null})", "a: |\n  text\n"},
      {"after the blank lines a kept block scalar holds", "a: |+\n  text\n\n", R"({"b": "x"})",
       "a: |+\n  text\n\nb: x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row must parse; a failing parse aborts the row with the editor's message.
    auto doc = yaml_edit::parse(c.before);
    ASSERT_TRUE(doc) << doc.error();
    // The wanted value is the document's own value with the patch merged in, so only the patched
    // keys differ, and a null in the patch removes its key.
    Json want = yaml_edit::value(*doc);
    want.merge_patch(Json::parse(c.patch));
    auto done = yaml_edit::assign(*doc, want);
    ASSERT_TRUE(done) << done.error();
    // The exact text is checked, and so is the value read back, so formatting and content are both
    // pinned.
    EXPECT_EQ(doc->text, c.after);
    EXPECT_EQ(yaml_edit::value(*doc), want);
    // What already holds the values is not changed again.
    const std::string again = doc->text;
    // A second assign of the same value must leave the text byte for byte as it is.
    ASSERT_TRUE(yaml_edit::assign(*doc, want));
    EXPECT_EQ(doc->text, again);
  }
}

// Shapes the editor cannot change in place are refused with the line, and the document stays as it was.
TEST(YamlEdit, RefusesWhatItCannotEditInPlace) {
  struct Case {
    std::string before;
    const char* patch;
    const char* reason;
  };
  // Refusals: adding an item to a flow list of mappings, a value with an anchor, two documents, a
  // top-level sequence, and tab indentation. Each expected reason is a fragment of the message,
  // the first two naming the line and the key.
  const Case cases[] = {
      {"a: 1\nl: [{name: x}]\n", R"({"l": [{"name": "x"}, {"name": "y"}]})", "第 2 行的 l 是流式写法"},
      {"base: &b\n  k: v\nuse: *b\n", R"({"base": {"k": "w"}})", "第 1 行的 base 带有锚点、别名或标签"},
      {"a: 1\n---\nb: 2\n", R"({"a": 2})", "多个 YAML 文档"},
      {"- a\n- b\n", R"({"a": 2})", "最外层不是键值映射"},
      {"a:\n\tb: 1\n", R"({"c": 1})", "第 2 行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    auto doc = yaml_edit::parse(c.before);
    // A parse failure counts as a refusal too and its message is checked the same way. Only a
    // document that parses is given to assign, and then its text must be unchanged after the
    // refusal.
    std::string error = doc ? "" : doc.error();
    if (doc) {
      Json want = yaml_edit::value(*doc);
      want.merge_patch(Json::parse(c.patch));
      auto done = yaml_edit::assign(*doc, want);
      ASSERT_FALSE(done);
      error = done.error();
      EXPECT_EQ(doc->text, c.before);
    }
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// ---- The writers over hand-formatted files ------------------------------------------------------

// The lines of a text, each with its own line break ("\n" or "\r\n"; the last one may have none).
std::vector<std::string> yaml_test_lines(std::string_view text) {
  // Each line keeps its own break, so LF against CRLF, or a missing final break, makes two lines
  // differ. Empty text gives no lines.
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    out.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return out;
}

// The lines of `before` (1-based) that are not in `after` and the positions where `after` has lines
// `before` has not (the line they come before; the count of lines plus one for the end), by a longest
// common subsequence of whole lines, line breaks included.
void line_changes(const std::string& before_text, const std::string& after_text,
                  std::set<std::size_t>& removed, std::set<std::size_t>& inserted) {
  const auto before = yaml_test_lines(before_text), after = yaml_test_lines(after_text);
  const std::size_t n = before.size(), m = after.size();
  // lcs[i][j] is the length of the longest common subsequence of before[i..] and after[j..],
  // filled from the end. Row n and column m stay 0.
  std::vector<std::vector<std::size_t>> lcs(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      lcs[i][j] = before[i] == after[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  // Walk both lists: equal lines advance both. Otherwise a line of before is removed when that
  // keeps the subsequence at least as long (ties remove first), and if not, an insertion is
  // recorded before line i+1. Example: before a,b and after a,c,b give inserted {2} and no
  // removals.
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && before[i] == after[j]) {
      ++i, ++j;
    } else if (j == m || (i < n && lcs[i + 1][j] >= lcs[i][j + 1])) {
      // Records the 1-based number of the line of before that was taken out.
      removed.insert(++i);
    } else {
      // i + 1 is the 1-based line the new line comes before; n + 1 means the end.
      inserted.insert(i + 1);
      ++j;
    }
  }
}

// What run_action does for a case: a profile apply, an MCP server added, or one taken out.
enum class YamlAction { apply, mcp_add, mcp_remove };

// One writer over one hand-formatted file. `changed` must equal the removed lines exactly, while
// `inserted` lists places where new lines are allowed.
struct InPlaceCase {
  const char* name;
  const char* tool;
  const char* file;
  std::string before;
  YamlAction action;
  std::set<std::size_t> changed;   // lines of `before` the write may replace or take out
  std::set<std::size_t> inserted;  // where new lines may go: before these lines of `before`
};

// Continue's config.yaml as people write it by hand: comments, 2-space indentation, flow lists, quoted
// strings, an older entry of ours after the user's own.
const std::string kContinueByHand =
    "# Continue config, shared with the editor extension\n"  // 1
    "name: My Assistant   # shown in the menu\n"             // 2
    "version: \"0.0.1\"\n"                                   // 3
    "schema: v1\n"                                           // 4
    "\n"                                                     // 5
    "models:\n"                                              // 6
    "  # the local one first\n"                              // 7
    "  - name: Local\n"                                      // 8
    "    provider: ollama\n"                                 // 9
    "    model: 'qwen3:8b'\n"                                // 10
    "    roles: [chat, autocomplete]\n"                      // 11
    "\n"                                                     // 12
    "  - name: 澄岚中转\n"                                   // 13
    "    provider: openai\n"                                 // 14
    "    model: old-model   # picked by hand\n"              // 15
    "    apiBase: http://old.example/v1\n"                   // 16
    "    apiKey: sk-old-0000\n"                              // 17
    "    roles: [chat, edit, apply]\n"                       // 18
    "mcpServers:\n"                                          // 19
    "  - name: manual\n"                                     // 20
    "    command: uvx\n"                                     // 21
    "    args: [manual-server, --root, /srv]   # by hand\n"  // 22
    "    env:\n"                                             // 23
    "      MANUAL_TOKEN: hand-0000\n"                        // 24
    "  # written by an earlier version\n"                    // 25
    "  - name: orv-old\n"                                    // 26
    "    command: node\n"                                    // 27
    "    args:\n"                                            // 28
    "      - /srv/old.mjs\n"                                 // 29
    "\n"                                                     // 30
    "context:\n"                                             // 31
    "  - provider: code   # the open files\n";               // 32

// The same with CRLF line ends, no final line break, sequences not indented under their keys, 4-space
// nesting, and our entry first already.
const std::string kContinueCrlf =
    "name: Work\r\n"                               // 1
    "version: 1.0.0\r\n"                           // 2
    "schema: v1\r\n"                               // 3
    "models:\r\n"                                  // 4
    "- name: 澄岚中转\r\n"                         // 5
    "  provider: openai\r\n"                       // 6
    "  model: \"old-model\"\r\n"                   // 7
    "  apiBase: \"http://old.example/v1\"\r\n"     // 8
    "  apiKey: sk-old-0000  # rotate monthly\r\n"  // 9
    "  roles: [chat, edit, apply]\r\n"             // 10
    "- name: Local\r\n"                            // 11
    "  provider: ollama\r\n"                       // 12
    "  model: qwen3\r\n"                           // 13
    "  roles:\r\n"                                 // 14
    "  - chat\r\n"                                 // 15
    "  - autocomplete\r\n"                         // 16
    "context:\r\n"                                 // 17
    "-   provider: code\r\n"                       // 18
    "    params:\r\n"                              // 19
    "        nRetrieve: 25\r\n"                    // 20
    "mcpServers:\r\n"                              // 21
    "- name: manual\r\n"                           // 22
    "  command: uvx\r\n"                           // 23
    "  args: [manual-server, --root, /srv]";       // 24

// Comments, a quoted string, a flow list, and a block list at 4-space indentation holding a string
// with ": ".
const std::string kAiderByHand =
    "# Aider settings\n"                       // 1
    "model: gpt-4o   # the default\n"          // 2
    "openai-api-key: 'sk-old-1111'\n"          // 3
    "dark-mode: true\n"                        // 4
    "read: [CONVENTIONS.md, docs/notes.md]\n"  // 5
    "\n"                                       // 6
    "# lint before every commit\n"             // 7
    "lint-cmd:\n"                              // 8
    "    - \"python: flake8 --select=E9\"\n";  // 9

// A BOM, the "---" start marker, CRLF and no final line break, all of which the write must keep.
const std::string kAiderCrlf =
    "\xEF\xBB\xBF---\r\n"                                 // 1
    "openai-api-base: \"https://api.openai.com/v1\"\r\n"  // 2
    "auto-commits: false";                                // 3

const std::vector<InPlaceCase>& in_place_cases() {
  static const std::vector<InPlaceCase> table = {
      {"Continue: ours first, the older one of ours out",
       "continuecli",
       ".continue/config.yaml",
       kContinueByHand,
       YamlAction::apply,
       {13, 14, 15, 16, 17, 18},
       {7}},
      {"Continue: ours already first, changed where it differs",
       "continuecli",
       ".continue/config.yaml",
       kContinueCrlf,
       YamlAction::apply,
       {7, 8, 9},
       {}},
      {"Continue: an MCP server added after the user's",
       "continuecli",
       ".continue/config.yaml",
       kContinueByHand,
       YamlAction::mcp_add,
       {},
       {30}},
      {"Continue: an MCP server added at the end of a file without a final line break",
       "continuecli",
       ".continue/config.yaml",
       kContinueCrlf,
       YamlAction::mcp_add,
       {24},
       {25}},  // 24 gains its line break
      {"Continue: an MCP server taken out",
       "continuecli",
       ".continue/config.yaml",
       kContinueByHand,
       YamlAction::mcp_remove,
       {26, 27, 28, 29},
       {}},
      {"Aider: its three settings",
       "aider",
       ".aider.conf.yml",
       kAiderByHand,
       YamlAction::apply,
       {2, 3},
       {10}},
      {"Aider: CRLF, BOM and ---", "aider", ".aider.conf.yml", kAiderCrlf, YamlAction::apply, {2, 3}, {4}},
  };
  // Function-local static: the table is built on the first call and then shared by every test.
  return table;
}

McpServer yaml_test_server() {
  // Has args and env, so the writer must emit a nested list and a mapping. expect_values checks
  // for its name.
  McpServer s;
  s.name = "orv-files";
  s.command = "npx";
  s.args = {"-y", "@scope/files-server", "/home/me/docs"};
  s.env = {{"FILES_TOKEN", "sk-files-123456"}};
  return s;
}

std::string run_action(const ProfileHome& home, const InPlaceCase& c) {
  // Returns "ok" or the error text, so the tests can compare the result or search it for
  // fragments.
  switch (c.action) {
    case YamlAction::apply:
      // Applies the profile for the case's tool with the test key and model "model-a".
      return home.apply(c.tool, kYamlKey, "model-a");
    case YamlAction::mcp_add: {
      Json definition = server_json(yaml_test_server());
      // "tools" limits the new server to the case's tool, so only that tool's file is written.
      definition["tools"] = {c.tool};
      auto added = add_mcp_server(definition);
      return added ? "ok" : added.error();
    }
    case YamlAction::mcp_remove: {
      auto removed = remove_mcp_server("orv-old");
      return removed ? "ok" : removed.error();
    }
  }
  // Reached only for a value outside the enum, since every case returns.
  return "?";
}

// What the write must have put in: the values read back from the file.
void expect_values(const InPlaceCase& c, const std::string& text) {
  if (c.action == YamlAction::apply) {
    // Checks that the file now routes to the relay and holds the key.
    EXPECT_EQ(recognise_route(text), Route::relay) << text;
    EXPECT_NE(text.find(kYamlKey), std::string::npos) << text;
    // The Aider file is checked through read_setting, since read_model gives nullopt for that id.
    // The model is expected with an "openai/" prefix.
    if (std::string(c.tool) == "aider") {
      EXPECT_EQ(read_setting("aider", {"model"}, text), "openai/model-a") << text;
      EXPECT_EQ(read_setting("aider", {"openai-api-key"}, text), kYamlKey) << text;
    } else {
      EXPECT_EQ(read_model(c.tool, text), "model-a") << text;
      // Our entry must be the first of models.
      EXPECT_EQ(read_setting(c.tool, {"models", "[0]", "name"}, text), "澄岚中转") << text;
    }
    return;
  }
  // MCP rows: the tool's MCP entries are read back from its record. The user's "manual" must
  // survive, "orv-files" must be present exactly when added, and "orv-old" must be gone after a
  // removal.
  auto entries = read_mcp_entries(*find_record(c.tool)->mcp);
  ASSERT_TRUE(entries);
  EXPECT_TRUE(entries->contains("manual"));
  EXPECT_EQ(entries->contains("orv-files"), c.action == YamlAction::mcp_add) << text;
  if (c.action == YamlAction::mcp_remove) {
    EXPECT_FALSE(entries->contains("orv-old")) << text;
  }
}

TEST(YamlInPlace, WritesChangeOnlyTheLinesOfTheirEntries) {
  for (const InPlaceCase& c : in_place_cases()) {
    SCOPED_TRACE(c.name);
    ProfileHome home;
    // With XDG_CONFIG_HOME unset, the file under the profile home is the one the writer uses.
    test::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
    home.write(c.file, c.before);
    ASSERT_EQ(run_action(home, c), "ok");
    const std::string after = home.read(c.file);
    std::set<std::size_t> removed, inserted;
    line_changes(c.before, after, removed, inserted);
    // The lines taken out must be exactly the expected set, no more and no fewer.
    EXPECT_EQ(removed, c.changed) << after;
    for (std::size_t at : inserted)
      EXPECT_TRUE(c.inserted.contains(at) || c.changed.contains(at) || c.changed.contains(at - 1))
          << "new lines before line " << at << " of\n"
          << after;
    // Fails when a row expects nothing inserted and the file came back with no change at all.
    EXPECT_FALSE(c.inserted.empty() && inserted.empty() && removed.empty()) << "nothing written";
    expect_values(c, after);
    // No backup file may be left beside the file.
    EXPECT_FALSE(fs::exists(home / (std::string(c.file) + ".orvane-bak")));
  }
}

struct stat yaml_test_stat(const fs::path& path) {
  // A failed stat is flagged by the EXPECT, but a zeroed struct is still returned, so the
  // comparisons that follow fail too.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st;
}

// A second identical write leaves the file alone: same inode, same modification time, no history entry.
TEST(YamlInPlace, AnIdenticalSecondWriteDoesNotTouchTheFile) {
  for (const InPlaceCase& c : in_place_cases()) {
    // Removal is skipped, since a second removal would find nothing to remove.
    if (c.action == YamlAction::mcp_remove) continue;
    SCOPED_TRACE(c.name);
    ProfileHome home;
    test::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
    home.write(c.file, c.before);
    ASSERT_EQ(run_action(home, c), "ok");
    const std::string first = home.read(c.file);
    const struct stat before = yaml_test_stat(home / c.file);
    // The number of history entries for the tool, which a second identical write must not raise.
    const std::size_t entries = load_entries(std::string(c.tool)).size();
    // A pause, so that a rewrite would show in the modification time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (c.action == YamlAction::apply) {
      ASSERT_EQ(run_action(home, c), "ok");
    } else {
      Json definition = server_json(yaml_test_server());
      definition["tools"] = {c.tool};
      // The repeat of an MCP add is an edit of the same server with the same definition.
      auto again = edit_mcp_server("orv-files", definition);
      ASSERT_TRUE(again) << again.error();
    }
    const struct stat after = yaml_test_stat(home / c.file);
    EXPECT_EQ(home.read(c.file), first);
    // The same inode and the same nanosecond mtime show the file was neither replaced nor
    // rewritten.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(load_entries(std::string(c.tool)).size(), entries);
  }
}

// An edit that leaves the values as they are writes nothing, not even an empty file where none was.
TEST(YamlInPlace, AnEditThatChangesNothingWritesNoFile) {
  test::TempDir dir;
  const fs::path missing = dir.path() / "none.yaml";
  // A callback that changes nothing and returns a default WriteResult must succeed, and must not
  // create the file that was missing.
  ASSERT_TRUE(update_yaml_file(missing, [](Json&) -> WriteResult { return {}; }));
  EXPECT_FALSE(fs::exists(missing));
}

// A YAML file that does not parse, or that the editor cannot change in place, makes the write fail with
// the file and the line; the file keeps every byte and is not moved aside.
TEST(YamlInPlace, AFileThatCannotBeEditedInPlaceIsLeftAlone) {
  struct Case {
    const char* tool;
    const char* file;
    std::string text;
    YamlAction action;
    std::vector<const char*> said;
  };
  // An indentation error, unclosed flow lists, a flow-style mcpServers, an alias, and two
  // documents. The first three fail to parse and the last three are refused. Each `said` fragment
  // must appear in the message, such as the file name, a line, and the note that nothing was
  // changed.
  const Case cases[] = {
      {"continuecli",
       ".continue/config.yaml",
       "name: x\nmodels:\n  - name: a\n   bad: [\n",
       YamlAction::apply,
       {"配置文件有误", "config.yaml", "第 ", "未做任何修改"}},
      {"aider",
       ".aider.conf.yml",
       "model: [gpt-4o\n",
       YamlAction::apply,
       {"配置文件有误", ".aider.conf.yml", "第 "}},
      {"continuecli",
       ".continue/config.yaml",
       "models: [oops\n",
       YamlAction::mcp_add,
       {"配置文件有误", "第 "}},
      {"continuecli",
       ".continue/config.yaml",
       "name: x\nmcpServers: [{name: manual, command: uvx}]\n",
       YamlAction::mcp_add,
       {"无法写入", "第 2 行的 mcpServers 是流式写法", "未做修改"}},
      {"continuecli",
       ".continue/config.yaml",
       "defaults: &d\n  provider: openai\nmodels: *d\n",
       YamlAction::apply,
       {"无法写入", "第 3 行的 models 带有锚点、别名或标签"}},
      {"aider",
       ".aider.conf.yml",
       "model: a\n---\nmodel: b\n",
       YamlAction::apply,
       {"无法写入", "多个 YAML 文档"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProfileHome home;
    test::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
    home.write(c.file, c.text);
    // A row is built on the spot with an empty name and empty sets, since run_action reads only
    // the tool and the action.
    const std::string answer = run_action(home, {"", c.tool, c.file, c.text, c.action, {}, {}});
    for (const char* part : c.said) EXPECT_NE(answer.find(part), std::string::npos) << answer;
    // The file must keep every byte, and no backup may be left beside it.
    EXPECT_EQ(home.read(c.file), c.text);
    EXPECT_FALSE(fs::exists(home / (std::string(c.file) + ".orvane-bak")));
  }
}

}  // namespace
}  // namespace orvane
