// The JSON editor changes only the members whose values change: every other byte stays.
#include <gtest/gtest.h>

#include "formats/json_edit.h"

namespace orvane {
namespace {

using json_edit::Dialect;

// One table row: the text as read in its dialect, a function that changes the parsed value, and
// the exact bytes the rewrite must give back.
struct EditCase {
  const char* name;
  Dialect dialect;
  std::string before;
  // What the edit does to the value the text holds.
  void (*change)(Json&);
  std::string after;
};

// Parses `before`, lets `change` act on a copy of the parsed value, then rewrites the parsed
// document with that value. A parse or rewrite failure is recorded against the case name and
// yields an empty string, so the caller's comparison fails too instead of the loop stopping.
std::string edited(const EditCase& c) {
  auto doc = json_edit::parse(c.before, c.dialect);
  EXPECT_TRUE(doc) << c.name << ": " << (doc ? "" : doc.error());
  if (!doc) return {};
  // An empty text, as in the new-file case, parses to null. Starting from an empty object lets
  // `change` set keys with operator[] and still produce an object.
  Json value = doc->value.is_null() ? Json::object() : doc->value;
  c.change(value);
  auto text = json_edit::rewrite(*doc, value);
  EXPECT_TRUE(text) << c.name << ": " << (text ? "" : text.error());
  return text ? *text : std::string();
}

TEST(JsonEdit, ChangesOnlyTheMembersItSets) {
  // In the new-file case, `b` is set before `a`, yet the written text lists `a` first, with
  // two-space indents and a final newline.
  const EditCase cases[] = {
      {"compact, new member in a nested object", Dialect::strict,
       R"({"zeta":1,"ui":{"theme":"dark"},"alpha":[1, 2]})",
       [](Json& v) { v["ui"]["hide"] = true; },
       R"({"zeta":1,"ui":{"theme":"dark","hide":true},"alpha":[1, 2]})"},
      {"four spaces, CRLF, no final newline", Dialect::strict,
       "{\r\n    \"b\": 1.0,\r\n    \"a\": \"\\u00e9\",\r\n    \"n\": 1e3\r\n}",
       [](Json& v) { v["env"] = {{"KEY", "x"}}; },
       "{\r\n    \"b\": 1.0,\r\n    \"a\": \"\\u00e9\",\r\n    \"n\": 1e3,\r\n    \"env\": {\r\n        \"KEY\": \"x\"\r\n    }\r\n}"},
      {"tabs, value replaced in place", Dialect::strict,
       "{\n\t\"model\": \"old\",\n\t\"keep\": [ 1,2 ]\n}\n",
       [](Json& v) { v["model"] = "new"; },
       "{\n\t\"model\": \"new\",\n\t\"keep\": [ 1,2 ]\n}\n"},
      {"tabs, new nested object", Dialect::strict,
       "{\n\t\"a\": 1\n}\n",
       [](Json& v) { v["p"] = {{"x", {{"y", 2}}}}; },
       "{\n\t\"a\": 1,\n\t\"p\": {\n\t\t\"x\": {\n\t\t\t\"y\": 2\n\t\t}\n\t}\n}\n"},
      {"member removed from the middle", Dialect::strict,
       "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": 3\n}\n",
       [](Json& v) { v.erase("b"); },
       "{\n  \"a\": 1,\n  \"c\": 3\n}\n"},
      {"last member removed: the comma before it goes", Dialect::strict,
       "{\n  \"a\": 1,\n  \"b\": 2\n}\n",
       [](Json& v) { v.erase("b"); },
       "{\n  \"a\": 1\n}\n"},
      {"the only member removed", Dialect::strict,
       "{\"servers\": {\n    \"x\": {\"command\": \"npx\"}\n  }, \"z\": 0}",
       [](Json& v) { v["servers"].erase("x"); },
       "{\"servers\": {}, \"z\": 0}"},
      {"inline members removed and added", Dialect::strict,
       R"({"a": 1, "b": 2, "c": 3})",
       [](Json& v) {
         // The erased `a` and `c` take their separators with them. The added `d` then follows `b`
         // with the same inline ", " spacing, giving {"b": 2, "d": 4}.
         v.erase("a");
         v.erase("c");
         v["d"] = 4;
       },
       R"({"b": 2, "d": 4})"},
      {"member added to an empty object", Dialect::strict,
       "{\n  \"mcpServers\": {}\n}\n",
       [](Json& v) { v["mcpServers"]["files"] = {{"command", "npx"}}; },
       "{\n  \"mcpServers\": {\n    \"files\": {\n      \"command\": \"npx\"\n    }\n  }\n}\n"},
      {"comments and trailing commas kept", Dialect::jsonc,
       "{\n  // my providers\n  \"provider\": {\n    \"mine\": {\"name\": \"Mine\"}, // mine\n  },\n  /* theme */ \"theme\": \"tokyo\",\n}\n",
       [](Json& v) { v["provider"]["ov"] = {{"name", "OV"}}; },
       "{\n  // my providers\n  \"provider\": {\n    \"mine\": {\"name\": \"Mine\"}, // mine\n    \"ov\": {\n      \"name\": \"OV\"\n    },\n  },\n  /* theme */ \"theme\": \"tokyo\",\n}\n"},
      {"a comment after the last member stays on its line", Dialect::comments,
       "{\n  \"a\": 1 // one\n}\n",
       [](Json& v) { v["b"] = 2; },
       "{\n  \"a\": 1, // one\n  \"b\": 2\n}\n"},
      {"a removed member's line comment goes with it, the comment above stays", Dialect::comments,
       "{\n  // about b\n  \"b\": 2, // two\n  \"a\": 1\n}\n",
       [](Json& v) { v.erase("b"); },
       "{\n  // about b\n  \"a\": 1\n}\n"},
      {"our entry put first in a list, the user's entries kept as written", Dialect::strict,
       "{\n  \"models\": [\n    {\"id\": \"mine\",   \"x\": 1}\n  ]\n}",
       [](Json& v) { v["models"].insert(v["models"].begin(), Json{{"id", "ov"}}); },
       "{\n  \"models\": [\n    {\n      \"id\": \"ov\"\n    },\n    {\"id\": \"mine\",   \"x\": 1}\n  ]\n}"},
      {"a list of the same length changes element by element", Dialect::strict,
       "{\"roles\": [\"chat\",  \"edit\"]}",
       [](Json& v) { v["roles"][1] = "apply"; },
       "{\"roles\": [\"chat\",  \"apply\"]}"},
      {"a new file", Dialect::strict, "",
       [](Json& v) { v["b"] = 1; v["a"] = {{"c", true}}; },
       "{\n  \"a\": {\n    \"c\": true\n  },\n  \"b\": 1\n}\n"},
      {"nothing to change", Dialect::strict, "{ \"a\" : 1 }", [](Json&) {}, "{ \"a\" : 1 }"},
  };
  // Every case runs, even after a mismatch, and the case name is printed beside the differing
  // bytes.
  for (const EditCase& c : cases) EXPECT_EQ(edited(c), c.after) << c.name;
}

TEST(JsonEdit, ADocumentThatCannotBeReadNamesItsLine) {
  const struct {
    Dialect dialect;
    std::string text;
    std::string error;
  } cases[] = {
      {Dialect::strict, "{\n  // note\n  \"a\": 1\n}", "第 2 行：有注释，但这个工具只读标准 JSON，不认注释"},
      {Dialect::strict, "{\n  \"a\": 1,\n}", "第 2 行：最后一项后面多了逗号"},
      {Dialect::comments, "{\n  \"a\": 1\n  \"b\": 2\n}", "第 3 行：缺少逗号或右花括号 }"},
      {Dialect::comments, "{ /* open", "第 1 行：注释 /* 没有结束"},
      {Dialect::comments, "{\n  // fine\n  \"a\": [1,]\n}", "第 3 行：最后一项后面多了逗号"},
      {Dialect::strict, std::string(600, '[') + std::string(600, ']'), "第 1 行：嵌套超过 512 层"},
  };
  // The first case that unexpectedly parses stops the test, since its error would not exist to
  // compare.
  for (const auto& c : cases) {
    auto doc = json_edit::parse(c.text, c.dialect);
    ASSERT_FALSE(doc) << c.text;
    EXPECT_EQ(doc.error(), c.error);
  }
}

// With a repeated key the parsed value keeps the later one, 2. Setting it to 3 rewrites only that
// second occurrence, and the first `"a": 1` stays as written.
TEST(JsonEdit, ARepeatedKeyIsEditedWhereAParserReadsIt) {
  auto doc = json_edit::parse(R"({"a": 1, "a": 2})", Dialect::strict);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->value["a"], 2);
  Json value = doc->value;
  value["a"] = 3;
  EXPECT_EQ(json_edit::rewrite(*doc, value).value(), R"({"a": 1, "a": 3})");
}

}  // namespace
}  // namespace orvane
