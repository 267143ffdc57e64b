/*
 * Tests the toml_edit editor, which changes single keys and whole tables in TOML text and keeps
 * every other byte. Edits are written as Op lists that run applies in order. Parameterized cases
 * compare the exact rendered text and require that a second apply changes nothing. Refusal cases
 * require the exact error text and an unchanged document. The conformance part walks the toml-test
 * suite in the shared test data: it checks byte-exact round trips and the rejection of invalid
 * files, and uses the toml++ parser to confirm that edits set only the intended values. Those
 * suite tests skip when the data folder is absent.
 */
#include "formats/toml_edit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <variant>

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "support/fixtures.h"

namespace orvane::toml_edit {
namespace {

namespace fs = std::filesystem;

using Path = std::vector<std::string>;

// Marks an Op that deletes a top-level key instead of setting a value.
struct Remove {};
// One edit: the key path from the root, and either the string or bool to set or Remove.
struct Op {
  Path path;
  std::variant<std::string, bool, Remove> value;
};

// The base URL these edits write; kCodexLine and kOvInline spell it out in their expected text.
constexpr const char* kBase = "https://relay.example/v1";

// Sets the model and the "ov" provider with its five keys, then removes the root-level
// openai_base_url. The model and base URL are parameters so the second-apply test can vary just
// those two.
std::vector<Op> codex_ops(const std::string& model = "gpt-5.5", const std::string& base = kBase) {
  return {
      {{"model"}, model},
      {{"model_provider"}, std::string("ov")},
      {{"model_providers", "ov", "name"}, std::string("OV")},
      {{"model_providers", "ov", "base_url"}, base},
      {{"model_providers", "ov", "wire_api"}, std::string("responses")},
      {{"model_providers", "ov", "requires_openai_auth"}, true},
      {{"model_providers", "ov", "supports_websockets"}, false},
      {{"openai_base_url"}, Remove{}},
  };
}

// Points default_model at "ov" and fills providers.models.ov; the non-ASCII api_key exercises
// UTF-8 values.
std::vector<Op> zeroclaw_ops(const std::string& model = "openai/gpt-5.5") {
  return {
      {{"default_model"}, std::string("ov")},
      {{"providers", "models", "ov", "kind"}, std::string("openai-compatible")},
      {{"providers", "models", "ov", "base_url"}, std::string(kBase)},
      {{"providers", "models", "ov", "model"}, model},
      {{"providers", "models", "ov", "api_key"}, std::string("sk-测试")},
  };
}

// Stops at the first failing set and returns its error. A Remove op uses only the first element of
// its path, and its return value is ignored, so removing an absent key still counts as success.
std::expected<void, std::string> run(Document& doc, const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    std::expected<void, std::string> result;
    if (const auto* s = std::get_if<std::string>(&op.value)) {
      result = set_string(doc, op.path, *s);
    } else if (const auto* b = std::get_if<bool>(&op.value)) {
      result = set_bool(doc, op.path, *b);
    } else {
      remove_top_level_key(doc, op.path.front());
    }
    if (!result) return result;
  }
  return {};
}

// A parse failure is recorded as a non-fatal failure and gives "", so the caller's text comparison
// fails too instead of the test crashing.
std::string edited(const std::string& input, const std::vector<Op>& ops) {
  auto doc = parse(input);
  EXPECT_TRUE(doc) << doc.error();
  if (!doc) return {};
  auto result = run(*doc, ops);
  EXPECT_TRUE(result) << result.error();
  return render(*doc);
}

// ---- The key-setting rules -------------------------------------------------------------------

struct EditCase {
  const char* name;
  std::string input;
  std::vector<Op> ops;
  std::string expected;
};

// Lets gtest print a parameter by its case name rather than as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class SetKeys : public ::testing::TestWithParam<EditCase> {};

// Three rules for each case: the exact expected text, a second identical apply that is
// byte-for-byte a no-op, and output that toml++ can parse.
TEST_P(SetKeys, WritesExactlyTheExpectedText) {
  const EditCase& c = GetParam();
  const std::string once = edited(c.input, c.ops);
  EXPECT_EQ(once, c.expected);
  EXPECT_EQ(edited(once, c.ops), once) << "applying the same edits again must not change a byte";
  EXPECT_NO_THROW(toml::parse(once));
}

// What an empty document gets: the whole ov provider nested as inline tables on one line.
const std::string kCodexLine =
    "model_providers = { ov = { name = \"OV\", base_url = \"https://relay.example/v1\", wire_api = \"responses\", "
    "requires_openai_auth = true, supports_websockets = false } }";
// The ov table as an inline value; existing provider sections make it appear as a dotted or plain
// key.
const std::string kOvInline =
    "{ name = \"OV\", base_url = \"https://relay.example/v1\", wire_api = \"responses\", "
    "requires_openai_auth = true, supports_websockets = false }";

// Each case's name becomes its test name, so names must be unique identifiers. The cases cover
// where new keys land (after the matching root keys, at the end of a table's section, above the
// comment of the first header, after a byte-order mark), line-ending and quoting rules, the growth
// of dotted keys and inline tables, and the removal of all sections of a top-level table.
INSTANTIATE_TEST_SUITE_P(
    TomlEdit, SetKeys,
    ::testing::Values(
        EditCase{"EmptyDocumentGetsOneInlineProviderLine", "", codex_ops(),
                 "model = \"gpt-5.5\"\nmodel_provider = \"ov\"\n" + kCodexLine + "\n"},
        EditCase{"ExistingModelKeepsPlaceAndOvJoinsImplicitProviders",
                 "# Codex settings\n"
                 "model = \"o3\"  # the model I like\n"
                 "approval_policy = \"on-request\"\n"
                 "openai_base_url = \"https://old.example/v1\"\n"
                 "\n"
                 "# Providers I use\n"
                 "[model_providers.other]\n"
                 "name = \"Other\"\n"
                 "openai_base_url = \"kept inside a table\"\n"
                 "\n"
                 "[projects.\"/home/me/code\"]\n"
                 "trust_level = \"trusted\"\n",
                 codex_ops(),
                 "# Codex settings\n"
                 "model = \"gpt-5.5\"  # the model I like\n"
                 "approval_policy = \"on-request\"\n"
                 "model_provider = \"ov\"\n"
                 "model_providers.ov = " + kOvInline + "\n"
                 "\n"
                 "# Providers I use\n"
                 "[model_providers.other]\n"
                 "name = \"Other\"\n"
                 "openai_base_url = \"kept inside a table\"\n"
                 "\n"
                 "[projects.\"/home/me/code\"]\n"
                 "trust_level = \"trusted\"\n"},
        EditCase{"ProvidersTableGetsOvAtItsEnd",
                 "model_provider = \"other\"\n\n[model_providers]\nother = { name = \"O\" }\n\n[tui]\nx = 1\n",
                 codex_ops(),
                 "model_provider = \"ov\"\nmodel = \"gpt-5.5\"\n\n[model_providers]\nother = { name = \"O\" }\n"
                 "ov = " + kOvInline + "\n\n[tui]\nx = 1\n"},
        EditCase{"OvHeaderTableKeepsSixthKeyAndGetsMissingKeysAtItsEnd",
                 "model = \"a\"\n\n[model_providers.ov]\n  base_url = 'http://old'\n  env_key = \"K\"\n"
                 "  name = \"old\" # shown in the picker\n\n[other]\ny = 2\n",
                 codex_ops(),
                 "model = \"gpt-5.5\"\nmodel_provider = \"ov\"\n\n[model_providers.ov]\n"
                 "  base_url = \"https://relay.example/v1\"\n  env_key = \"K\"\n"
                 "  name = \"OV\" # shown in the picker\n  wire_api = \"responses\"\n"
                 "  requires_openai_auth = true\n  supports_websockets = false\n\n[other]\ny = 2\n"},
        EditCase{"EmptyOvHeaderGetsKeysRightAfterIt", "[model_providers.ov]\n# nothing yet\n",
                 {{{"model_providers", "ov", "name"}, std::string("OV")}},
                 "[model_providers.ov]\nname = \"OV\"\n# nothing yet\n"},
        EditCase{"RootWithoutKeysGetsThemAboveTheCommentOfTheFirstHeader",
                 "# file comment\n\n# about projects\n[projects]\na = 1\n",
                 {{{"model"}, std::string("m")}, {{"model_provider"}, std::string("ov")}},
                 "# file comment\n\nmodel = \"m\"\nmodel_provider = \"ov\"\n\n# about projects\n[projects]\na = 1\n"},
        EditCase{"CrlfDocumentGetsCrlfLines", "# c\r\nmodel = \"o3\"\r\n\r\n[x]\r\ny = 1\r\n",
                 {{{"model_provider"}, std::string("ov")}, {{"x", "z"}, true}},
                 "# c\r\nmodel = \"o3\"\r\nmodel_provider = \"ov\"\r\n\r\n[x]\r\ny = 1\r\nz = true\r\n"},
        EditCase{"MissingFinalLineBreakIsAddedBeforeTheNewLine", "a = 1",
                 {{{"b"}, std::string("x")}}, "a = 1\nb = \"x\"\n"},
        EditCase{"DottedKeysGrowAsDottedKeys",
                 "model_providers.ov.name = \"OV\"\nmodel_providers.ov.base_url = \"x\" # url\nother = 1\n",
                 {{{"model_providers", "ov", "base_url"}, std::string(kBase)},
                  {{"model_providers", "ov", "wire_api"}, std::string("responses")}},
                 "model_providers.ov.name = \"OV\"\nmodel_providers.ov.base_url = \"https://relay.example/v1\" # url\n"
                 "model_providers.ov.wire_api = \"responses\"\nother = 1\n"},
        EditCase{"InlineTablesGetMembersInOrder",
                 "model_providers = { other = { name = \"o\" } }\nempty = {}\nspaced = {  }\n",
                 {{{"model_providers", "ov", "name"}, std::string("OV")},
                  {{"model_providers", "ov", "wire_api"}, std::string("responses")},
                  {{"empty", "a"}, true},
                  {{"spaced", "b", "c"}, false}},
                 "model_providers = { other = { name = \"o\" }, ov = { name = \"OV\", wire_api = \"responses\" } }\n"
                 "empty = { a = true }\nspaced = { b = { c = false } }\n"},
        EditCase{"KeysAndValuesAreQuotedWhenTheyMustBe", "",
                 {{{"a b", "ключ", "x.y"}, std::string("say \"hi\"\\\n\t\x01\x7f 中文")}},
                 "\"a b\" = { \"ключ\" = { \"x.y\" = \"say \\\"hi\\\"\\\\\\n\\t\\u0001\\u007F 中文\" } }\n"},
        EditCase{"UnicodeAndOtherValueFormsAreReplacedWhole",
                 "# 配置 ✓\n\"名字\" = \"值\"\nmodel = '''\nmulti\nline'''\n\"quoted key\" = [1, 2]\n",
                 {{{"model"}, std::string("新模型")}, {{"quoted key"}, true}},
                 "# 配置 ✓\n\"名字\" = \"值\"\nmodel = \"新模型\"\n\"quoted key\" = true\n"},
        EditCase{"ArraysOfTablesStayWhereTheyAre",
                 "[[mcp]]\nname = \"a\"\n\n[[mcp]]\nname = \"b\"\n[mcp.env]\nK = \"v\"\n",
                 {{{"model"}, std::string("m")}, {{"mcp2", "x"}, true}},
                 "model = \"m\"\nmcp2 = { x = true }\n\n[[mcp]]\nname = \"a\"\n\n[[mcp]]\nname = \"b\"\n"
                 "[mcp.env]\nK = \"v\"\n"},
        EditCase{"ZeroClawProvidersOfHeadersGainOv",
                 "default_model = \"other\" # picked\n\n[providers.models.other]\nkind = \"x\"\n", zeroclaw_ops(),
                 "default_model = \"ov\" # picked\n"
                 "providers.models.ov = { kind = \"openai-compatible\", base_url = \"https://relay.example/v1\", "
                 "model = \"openai/gpt-5.5\", api_key = \"sk-测试\" }\n\n[providers.models.other]\nkind = \"x\"\n"},
        EditCase{"ZeroClawEmptyDocument", "", zeroclaw_ops(),
                 "default_model = \"ov\"\nproviders = { models = { ov = { kind = \"openai-compatible\", "
                 "base_url = \"https://relay.example/v1\", model = \"openai/gpt-5.5\", api_key = \"sk-测试\" } } }\n"},
        EditCase{"ImplicitTableGetsADottedKeyInItsNearestSection",
                 "[a.b.c]\nz = 1\n\n[a]\nw = 2\n", {{{"a", "b", "k"}, std::string("v")}},
                 "[a.b.c]\nz = 1\n\n[a]\nw = 2\nb.k = \"v\"\n"},
        EditCase{"ByteOrderMarkStaysFirst", "\xEF\xBB\xBF[t]\nx = 1\n", {{{"model"}, std::string("m")}},
                 "\xEF\xBB\xBFmodel = \"m\"\n\n[t]\nx = 1\n"},
        EditCase{"RemovingATopLevelTableRemovesAllItsSections",
                 "openai_base_url.x = 1\nkeep = 2\n\n[openai_base_url.y]\nz = 3\n\n# about t\n[t]\n"
                 "openai_base_url = \"stays\"\n",
                 {{{"openai_base_url"}, Remove{}}},
                 "keep = 2\n\n# about t\n[t]\nopenai_base_url = \"stays\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TomlEdit, SecondApplyChangesOnlyTheModelAndTheBaseUrl) {
  // Starts from a document that already went through one apply, so only real value changes can
  // differ.
  const std::string first = edited("# mine\n[model_providers.other]\nname = \"o\"\n", codex_ops("gpt-5.5"));
  std::string expected = first;
  // 7 is the length of "gpt-5.5"; only the first occurrence, the model line, is replaced.
  expected.replace(expected.find("gpt-5.5"), 7, "glm-5");
  EXPECT_EQ(edited(first, codex_ops("glm-5")), expected);
  // This builds on the glm-5 replacement above, since the third apply also sets glm-5; both
  // applies start from `first`.
  expected.replace(expected.find(kBase), std::string_view(kBase).size(), "https://api.openai.com/v1");
  EXPECT_EQ(edited(first, codex_ops("glm-5", "https://api.openai.com/v1")), expected);
}

// ---- Shapes that forbid the write --------------------------------------------------------------

struct FailCase {
  // A document, the path to set to "v", and the exact refusal text expected.
  const char* name;
  std::string input;
  Path path;
  std::string error;
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedShapes : public ::testing::TestWithParam<FailCase> {};

TEST_P(RefusedShapes, FailsWithAClearTextAndChangesNothing) {
  const FailCase& c = GetParam();
  auto doc = parse(c.input);
  ASSERT_TRUE(doc) << doc.error();
  const auto result = set_string(*doc, c.path, "v");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), c.error);
  // A refusal must leave the document rendering exactly as it was parsed.
  EXPECT_EQ(render(*doc), c.input);
}

// Each case places a non-table (string, array, array of tables, or number) on the path, or a table
// at the key itself. The expected message names the dotted prefix where the walk stopped and
// quotes keys as TOML needs, as with "a b".
INSTANTIATE_TEST_SUITE_P(
    TomlEdit, RefusedShapes,
    ::testing::Values(
        FailCase{"StringOnThePath", "model_providers = \"x\"\n", {"model_providers", "ov", "name"},
                 "配置文件中的 model_providers 不是表，无法写入"},
        FailCase{"ArrayOnThePath", "[a]\nmodel_providers = [{ ov = {} }]\n", {"a", "model_providers", "ov", "name"},
                 "配置文件中的 a.model_providers 不是表，无法写入"},
        FailCase{"ArrayOfTablesOnThePath", "[[providers.models]]\nkind = \"x\"\n", {"providers", "models", "ov", "kind"},
                 "配置文件中的 providers.models 不是表，无法写入"},
        FailCase{"DeeperValueOnThePath", "model_providers.ov = 1\n", {"model_providers", "ov", "name"},
                 "配置文件中的 model_providers.ov 不是表，无法写入"},
        FailCase{"KeyIsATable", "[model]\nx = 1\n", {"model"}, "配置文件中的 model 是表，无法写入单个值"},
        FailCase{"KeyIsAnInlineTable", "\"a b\" = { x = 1 }\n", {"a b"}, "配置文件中的 \"a b\" 是表，无法写入单个值"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TomlEdit, RefusesInvalidTextInKeysAndValues) {
  Document doc = empty_document();
  // Invalid UTF-8 in a value, invalid UTF-8 in a key, and an empty path each get their own
  // message, and none of them writes anything.
  EXPECT_EQ(set_string(doc, {"a"}, "\xff").error(), "写入的值不是有效的 UTF-8 文本");
  EXPECT_EQ(set_string(doc, {"\xc3"}, "x").error(), "键名不是有效的 UTF-8 文本，无法写入");
  EXPECT_EQ(set_string(doc, {}, "x").error(), "键路径为空，无法写入");
  EXPECT_EQ(render(doc), "");
}

TEST(TomlEdit, RemoveTopLevelKeyLeavesSameNamedKeysInTables) {
  // The root-level key and its trailing comment go away as one line; the same key inside [t]
  // stays.
  auto doc = parse("a = 1\nopenai_base_url = \"x\" # old\nb = 2\n[t]\nopenai_base_url = \"y\"\n");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(remove_top_level_key(*doc, "openai_base_url"));
  EXPECT_EQ(render(*doc), "a = 1\nb = 2\n[t]\nopenai_base_url = \"y\"\n");
  // Once the key is gone, a second removal reports false and leaves the text as it is.
  EXPECT_FALSE(remove_top_level_key(*doc, "openai_base_url"));
  EXPECT_EQ(render(*doc), "a = 1\nb = 2\n[t]\nopenai_base_url = \"y\"\n");
}

// Whole tables (one MCP server of Codex): written as a section with its tables after it, replaced in the
// place of its old section, removed from every form that defines it; every other byte stays.
TEST(TomlEdit, WholeTablesArePutAndRemovedWhereverTheyAreDefined) {
  // One entry of each value kind: a string, a string array, an integer, a bool, and a string map,
  // which becomes its own env subtable.
  const SectionEntries files = {{"command", std::string("npx")},
                                {"args", std::vector<std::string>{"-y", "files \"server\""}},
                                {"startup_timeout_sec", std::int64_t{20}},
                                {"enabled", true},
                                {"env", std::map<std::string, std::string>{{"TOKEN", "t-1"}}}};
  // The map is written last as [mcp_servers.files.env] after a blank line, and the embedded quotes
  // in args are escaped.
  const std::string section =
      "[mcp_servers.files]\ncommand = \"npx\"\nargs = [\"-y\", \"files \\\"server\\\"\"]\nstartup_timeout_sec = 20\n"
      "enabled = true\n\n[mcp_servers.files.env]\nTOKEN = \"t-1\"\n";
  struct Case {
    const char* name;
    std::string before, put, removed;  // the document, after put_section, after remove_table of that
  };
  const Case cases[] = {
      {"empty document", "", section, ""},
      {"after other settings, without a final line break", "# mine\nmodel = \"o3\"",
       "# mine\nmodel = \"o3\"\n\n" + section, "# mine\nmodel = \"o3\"\n"},
      {"an old section is replaced in its place",
       "model = \"o3\"\n\n[mcp_servers.files]\ncommand = \"old\"\n\n[mcp_servers.files.env]\nA = \"1\"\n\n# work\n[profiles.work]\nmodel = \"x\"\n",
       "model = \"o3\"\n\n" + section + "\n# work\n[profiles.work]\nmodel = \"x\"\n",
       "model = \"o3\"\n\n# work\n[profiles.work]\nmodel = \"x\"\n"},
      {"an inline table in [mcp_servers] and a neighbour that stays",
       "[mcp_servers]\nfiles = { command = \"old\" }\nother = { command = \"keep\" }\n",
       "[mcp_servers]\nother = { command = \"keep\" }\n\n" + section, "[mcp_servers]\nother = { command = \"keep\" }\n"},
      {"dotted keys at the top", "mcp_servers.files.command = \"old\"\nmcp_servers.files.args = []\nmodel = \"o3\"\n",
       "model = \"o3\"\n\n" + section, "model = \"o3\"\n"},
  };
  // Each case puts the section, removes it, and then checks that a second removal reports false,
  // the result that means nothing was found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = parse(c.before);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(put_section(*doc, {"mcp_servers", "files"}, files));
    EXPECT_EQ(render(*doc), c.put);
    // remove_table yields an expected bool: an error, or whether anything was removed.
    auto removed = remove_table(*doc, {"mcp_servers", "files"});
    ASSERT_TRUE(removed && *removed);
    EXPECT_EQ(render(*doc), c.removed);
    EXPECT_EQ(remove_table(*doc, {"mcp_servers", "files"}), false);
  }
  // A server inside an inline table of another key is left for the user.
  auto doc = parse("mcp_servers = { files = { command = \"x\" } }\n");
  ASSERT_TRUE(doc);
  // A server nested in another key's inline table is refused by both removal and put, and the text
  // stays as it was.
  EXPECT_EQ(remove_table(*doc, {"mcp_servers", "files"}).error(), "配置文件中的 mcp_servers.files 写在内联表里，请手动修改");
  EXPECT_FALSE(put_section(*doc, {"mcp_servers", "files"}, files));
  EXPECT_EQ(render(*doc), "mcp_servers = { files = { command = \"x\" } }\n");
}

TEST(TomlEdit, ParseRejectsInvalidDocumentsWithTheLine) {
  // rfind(x, 0) == 0 is a starts-with test; the empty value is on the document's second line.
  EXPECT_EQ(parse("a = 1\nb = \n").error().rfind("不是有效的 TOML：第 2 行", 0), 0u) << parse("a = 1\nb = \n").error();
  EXPECT_FALSE(parse("[\n"));
  // A key defined twice is invalid, while an empty document parses.
  EXPECT_FALSE(parse("a = 1\na = 2\n"));
  EXPECT_TRUE(parse(""));
}

// ---- Conformance suite -------------------------------------------------------------------------

std::string read_bytes(const fs::path& p) {
  // Binary mode keeps CRLF line ends and byte-order marks, which the round-trip test compares byte
  // for byte.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<fs::path> suite_files(const char* kind) {
  // ORVANE_SHARED_TESTDATA comes from the build. A missing folder gives an empty list, and files
  // are sorted so failures appear in a stable order.
  const fs::path root = fs::path(ORVANE_SHARED_TESTDATA) / "toml-test" / kind;
  std::vector<fs::path> files;
  if (!fs::is_directory(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file() && e.path().extension() == ".toml") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A bare if that skips the current test when no suite files were found, rather than passing with
// nothing checked.
#define REQUIRE_SUITE(files)                                                                        \
  if ((files).empty())                                                                              \
  GTEST_SKIP() << "toml-test data not found under " << ORVANE_SHARED_TESTDATA                       \
               << "/toml-test (the shared test data sits beside the repository as ../shared/testdata)"

// JSON output gives a layout-independent text for comparing two parsed trees.
std::string json_of(const toml::table& t) {
  std::ostringstream out;
  out << toml::json_formatter{t};
  return out.str();
}

// Removes `path` from `t`, then the tables on the way that became empty and did not exist in `before`.
void erase_path(toml::table& t, const Path& path, const toml::table* before) {
  // Collects the tables along the path; if one is missing, there is nothing to erase.
  std::vector<toml::table*> chain{&t};
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    auto* next = chain.back()->get_as<toml::table>(path[i]);
    if (!next) return;
    chain.push_back(next);
  }
  chain.back()->erase(path.back());
  // Walks back up from the leaf's parent and drops each table that is now empty and was absent
  // from `before`. Example: {a,b,k} on a document without a: erasing k leaves a.b empty, so b
  // goes, then a goes, which restores the original shape.
  for (std::size_t i = path.size() - 1; i > 0; --i) {
    const Path prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i));
    const toml::node* existed = before;
    // Looks up the prefix in `before`; null once any step is missing or is not a table.
    for (const auto& k : prefix) existed = existed && existed->as_table() ? existed->as_table()->get(k) : nullptr;
    if (existed || !chain[i]->empty()) break;
    chain[i - 1]->erase(path[i - 1]);
  }
}

// Follows the path through tables and gives null at the first missing key or non-table step.
const toml::node* find(const toml::table& t, const Path& path) {
  const toml::node* n = &t;
  for (const auto& k : path) n = n && n->as_table() ? n->as_table()->get(k) : nullptr;
  return n;
}

// Applies `ops` to a valid document and checks the result against the full parser: the new values
// are set, every other value is as before. A refusal must name a shape problem.
void check_ops_on(const fs::path& file, const std::vector<Op>& ops) {
  SCOPED_TRACE(file.string());
  const std::string text = read_bytes(file);
  auto doc = parse(text);
  ASSERT_TRUE(doc) << doc.error();
  const auto result = run(*doc, ops);
  // A refusal counts only if it is one of the two shape errors, matched by their fixed phrases;
  // any other error fails the test.
  if (!result) {
    EXPECT_TRUE(result.error().find("不是表，无法写入") != std::string::npos ||
                result.error().find("是表，无法写入单个值") != std::string::npos)
        << result.error();
    return;
  }
  const std::string out = render(*doc);
  toml::table before = toml::parse(text);
  toml::table after;
  ASSERT_NO_THROW(after = toml::parse(out)) << out;
  // Kept unmodified because erase_path changes `before` below, while it still needs the original
  // tree to decide which tables to drop.
  const toml::table original = before;
  for (const Op& op : ops) {
    const toml::node* n = find(after, op.path);
    if (const auto* s = std::get_if<std::string>(&op.value)) {
      ASSERT_TRUE(n && n->value<std::string>() == *s) << out;
    } else if (const auto* b = std::get_if<bool>(&op.value)) {
      ASSERT_TRUE(n && n->value<bool>() == *b) << out;
    } else {
      ASSERT_EQ(n, nullptr) << out;
    }
    // Erasing the edited paths from both trees leaves only untouched values, so equal JSON below
    // means nothing else changed.
    erase_path(before, op.path, &original);
    erase_path(after, op.path, &original);
  }
  EXPECT_EQ(json_of(after), json_of(before)) << out;
  // The edited text must parse again and take the same ops without a byte changing.
  auto again = parse(out);
  ASSERT_TRUE(again);
  ASSERT_TRUE(run(*again, ops));
  EXPECT_EQ(render(*again), out) << "a second apply must not change a byte";
}

// Parsing and rendering without edits must reproduce each valid file exactly.
TEST(TomlConformance, ValidDocumentsRenderBackUnchanged) {
  const auto files = suite_files("valid");
  REQUIRE_SUITE(files);
  for (const auto& f : files) {
    const std::string text = read_bytes(f);
    auto doc = parse(text);
    ASSERT_TRUE(doc) << f << ": " << doc.error();
    EXPECT_EQ(render(*doc), text) << f;
  }
}

// Files whose shapes forbid these keys pass through check_ops_on's refusal rule.
TEST(TomlConformance, CodexAndZeroClawKeysOnEveryValidDocument) {
  const auto files = suite_files("valid");
  REQUIRE_SUITE(files);
  for (const auto& f : files) {
    check_ops_on(f, codex_ops());
    check_ops_on(f, zeroclaw_ops());
  }
}

// Every value of every valid document that is reachable through tables is replaced, and every table
// gains a key: exercises the editor on every layout of the suite (multi-line strings, dotted keys,
// date-times, arrays of tables, quoted keys).
TEST(TomlConformance, EveryKeyOfEveryValidDocumentCanBeSetAndExtended) {
  const auto files = suite_files("valid");
  REQUIRE_SUITE(files);
  for (const auto& f : files) {
    const toml::table tree = toml::parse(read_bytes(f));
    // tables starts with the root path so that the document itself also gains a key.
    std::vector<Path> values, tables{{}};
    // Only tables are descended; arrays, including arrays of tables, are leaves that get replaced
    // by a string.
    std::function<void(const toml::table&, Path)> walk = [&](const toml::table& t, Path at) {
      for (const auto& [k, v] : t) {
        Path p = at;
        p.emplace_back(k.str());
        if (const auto* sub = v.as_table()) {
          tables.push_back(p);
          walk(*sub, p);
        } else {
          values.push_back(p);
        }
      }
    };
    walk(tree, {});
    for (const auto& p : values) check_ops_on(f, {{p, std::string("新值")}});
    for (auto p : tables) {
      // The space in "orvane new" forces a quoted key in every table.
      p.emplace_back("orvane new");
      check_ops_on(f, {{p, true}});
    }
  }
}

TEST(TomlConformance, InvalidDocumentsAreRejected) {
  const auto files = suite_files("invalid");
  REQUIRE_SUITE(files);
  // Every file in the invalid suite must fail to parse.
  for (const auto& f : files) EXPECT_FALSE(parse(read_bytes(f))) << f;
}

}  // namespace
}  // namespace orvane::toml_edit
