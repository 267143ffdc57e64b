// The diff shown for a history entry: unified hunks, and secret values masked but their last four
// characters.
#include <gtest/gtest.h>

#include "history/secret_mask.h"
#include "history/unified_diff.h"

namespace orvane {
namespace {

std::string diff(const std::string& before, const std::string& after) {
  return unified_diff(text_lines(before), text_lines(after), "a", "b");
}

TEST(UnifiedDiff, HunksWithThreeLinesOfContext) {
  struct Case {
    const char* name;
    std::string before, after, expected;
  };
  const Case cases[] = {
      {"equal texts", "x\ny\n", "x\ny\n", ""},
      {"new file", "", "a\nb\n", "--- a\n+++ b\n@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"removed file", "a\n", "", "--- a\n+++ b\n@@ -1,1 +0,0 @@\n-a\n"},
      {"one changed line in the middle", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nV\n6\n7\n8\n9\n",
       "--- a\n+++ b\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+V\n 6\n 7\n 8\n"},
      {"line added at the top", "a\nb\nc\nd\ne\n", "new\na\nb\nc\nd\ne\n",
       "--- a\n+++ b\n@@ -1,3 +1,4 @@\n+new\n a\n b\n c\n"},
      {"changes far apart make two hunks", "A\n1\n2\n3\n4\n5\n6\n7\nB\n", "a\n1\n2\n3\n4\n5\n6\n7\nb\n",
       "--- a\n+++ b\n@@ -1,4 +1,4 @@\n-A\n+a\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-B\n+b\n"},
      {"changes close together share a hunk", "A\n1\n2\nB\n", "a\n1\n2\nb\n",
       "--- a\n+++ b\n@@ -1,4 +1,4 @@\n-A\n+a\n 1\n 2\n-B\n+b\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(diff(c.before, c.after), c.expected) << c.name;
}

TEST(SecretMask, SecretValuesKeepOnlyTheirLastFourCharacters) {
  struct Case {
    std::vector<std::string> lines, expected;
  };
  const Case cases[] = {
      {{R"(  "OPENAI_API_KEY": "sk-live-abcdef123456",)"}, {R"(  "OPENAI_API_KEY": "****3456",)"}},
      {{R"(    "apiKey": "sk-abc9999")"}, {R"(    "apiKey": "****9999")"}},
      {{R"(api_key = "sk-zero-4321"  # from the dashboard)"},
       {R"(api_key = "****4321"  # from the dashboard)"}},
      {{"openai-api-key: sk-yaml-7777"}, {"openai-api-key: ****7777"}},
      {{"GEMINI_API_KEY=AIzaSy-0000abcd", "export ANTHROPIC_AUTH_TOKEN=tok-12345678"},
       {"GEMINI_API_KEY=****abcd", "export ANTHROPIC_AUTH_TOKEN=****5678"}},
      {{R"("password": "密码很长很长的一串字符",)"}, {R"("password": "****一串字符",)"}},
      {{R"("api_keys": [)", R"(  "sk-first-1111",)", R"(  "sk-second-2222")", "],", R"("model": "gpt-5.5")"},
       {R"("api_keys": [)", R"(  "****1111",)", R"(  "****2222")", "],", R"("model": "gpt-5.5")"}},
      {{R"("api_keys": ["sk-inline-3333"],)"}, {R"("api_keys": ["****3333"],)"}},
      // Several settings on one line: JSON, TOML inline tables, and the doctor's own commented lines.
      {{R"({"env":{"ANTHROPIC_AUTH_TOKEN":"sk-ant-json-5555","ANTHROPIC_MODEL":"m"},"apiKey":"k-json-6666"})"},
       {R"({"env":{"ANTHROPIC_AUTH_TOKEN":"****5555","ANTHROPIC_MODEL":"m"},"apiKey":"****6666"})"}},
      {{R"(providers = { openai = { api_key = "sk-toml-7777", base_url = "http://x" } })"},
       {R"(providers = { openai = { api_key = "****7777", base_url = "http://x" } })"}},
      {{"# export OPENAI_API_KEY=sk-commented-8888  # Orvane 于 2026-12-16 注释"},
       {"# export OPENAI_API_KEY=****8888  # Orvane 于 2026-12-16 注释"}},
      {{"set -gx OPENAI_API_KEY sk-fish-9999; set -gx EDITOR vim",
        "#   set -Ux GEMINI_API_KEY 'g-fish-1010'"},
       {"set -gx OPENAI_API_KEY ****9999; set -gx EDITOR vim", "#   set -Ux GEMINI_API_KEY '****1010'"}},
      {{"OPENAI_API_KEY DEFAULT=sk-pam-1212 OVERRIDE=sk-pam-1313",
        "SETUVAR --export OPENAI_API_KEY:sk\\x2dfv\\x2d1414"},
       {"OPENAI_API_KEY DEFAULT=****1212 OVERRIDE=****1313", "SETUVAR --export OPENAI_API_KEY:****1414"}},
      // Key-shaped tokens under any name.
      {{R"("note": "ask sk-proj-abcdefghijklmnopqrst1515 later")",
        "x: AIzaSyA1234567890abcdefghijklmnopqrst"},
       {R"("note": "ask ****1515 later")", "x: ****qrst"}},
      // Not secrets, or nothing to hide: kept as they are.
      {{R"("auth": {)", R"("selectedType": "gemini-api-key",)", "requires_openai_auth = true",
        R"("model": "sk-like-model")", "KEY=", R"("token": "abcd")"},
       {R"("auth": {)", R"("selectedType": "gemini-api-key",)", "requires_openai_auth = true",
        R"("model": "sk-like-model")", "KEY=", R"("token": "abcd")"}},
      // Settings whose names hold "auth", "token" or "key" as a part of another word are plain.
      {{R"("selectedAuthType": "gemini-api-key",)", "max_tokens = 32000", "model: gemini-api-key",
        "OPENAI_MODEL=gemini-api-key", "auth_method: oauth-personal"},
       {R"("selectedAuthType": "gemini-api-key",)", "max_tokens = 32000", "model: gemini-api-key",
        "OPENAI_MODEL=gemini-api-key", "auth_method: oauth-personal"}},
      // Whatever follows "Bearer ".
      {{R"("Authorization": "Bearer eyJhbGciOi.payload.sig9")", "curl -H 'x: bearer plaintoken-1717'"},
       {R"("Authorization": "****sig9")", "curl -H 'x: bearer ****1717'"}},
  };
  for (const Case& c : cases) EXPECT_EQ(mask_secret_lines(c.lines), c.expected) << c.lines.front();
}

// Forms of secrets seen in the tools' files and the user's own scripts, none of them key-shaped.
TEST(SecretMask, FormsOfSecretsInTheToolsFiles) {
  struct Case {
    const char* form;
    std::vector<std::string> lines, expected;
  };
  const Case cases[] = {
      {"YAML block scalar, folded",
       {"models:", "  - apiKey: >-", "      plain-block-value-9191", "    model: gpt-5.5"},
       {"models:", "  - apiKey: >-", "      ****9191", "    model: gpt-5.5"}},
      {"YAML block scalar, literal, several lines",
       {"api_key: |", "  first-plain-line-1111", "  second-plain-line-2222", "name: mine"},
       {"api_key: |", "  ****1111", "  ****2222", "name: mine"}},
      {"YAML block scalar ended by a comment line at the same indent",
       {"apiKey: >", "  folded-plain-3333", "# note", "model: m"},
       {"apiKey: >", "  ****3333", "# note", "model: m"}},
      {"a flag and its quoted value in a script",
       {R"(provider add ov --type openai-compat --base-url http://x --api-key "my plain secret 2323")"},
       {R"(provider add ov --type openai-compat --base-url http://x --api-key "****2323")"}},
      {"a flag and its bare value", {"tool --auth-token plainvalue-6464 --model m"},
       {"tool --auth-token ****6464 --model m"}},
      {"a quoted header of a secret name",
       {R"(  "args": ["--header", "x-api-key: plain-header-4545"],)", "curl -H 'X-Api-Key: plain-header-4646' x"},
       {R"(  "args": ["--header", "x-api-key: ****4545"],)", "curl -H 'X-Api-Key: ****4646' x"}},
      {"environment values and headers of an mcp add line, whatever their names",
       {R"(mcp add db --env DATABASE_URL=postgres://u:pw@h/db --header "Cookie: session=abcdef123" -e A=plain-e-7878 -- npx x)"},
       {R"(mcp add db --env DATABASE_URL=****h/db --header "Cookie: ****f123" -e A=****7878 -- npx x)"}},
      // Not secrets: kept as they are.
      {"plain settings and block scalars",
       {"description: >-", "  a long text about the apiKey", "model: m", "--model gpt-5.5 --header-size 4"},
       {"description: >-", "  a long text about the apiKey", "model: m", "--model gpt-5.5 --header-size 4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(mask_secret_lines(c.lines), c.expected) << c.form;
}

// Texts from servers and files can neither drive a terminal nor redraw a line once cleaned.
TEST(ShownText, ControlCharactersGo) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b]0;pwned\x07" "files\x1b[2J\x1b[H", "files"},
      {"ok\r\x1b[32m连接成功\x1b[0m", "ok连接成功"},
      {"a\x01" "b\x08" "c\x7f\xc2\x9b" "31m" "d", "abc31md"},
      {"keeps\tone\nline 中文 \xc2\xa9", "keeps\tone\nline 中文 \xc2\xa9"},
      {"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", "link"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(without_control_characters(text), expected) << text;
}

TEST(SecretMask, KnownKeysAreMaskedWhateverTheirShape) {
  EXPECT_EQ(mask_secret_lines({"url = \"http://x/?k=plainword42\"", "plainword42"}, {"plainword42"}),
            (std::vector<std::string>{"url = \"http://x/?k=****rd42\"", "****rd42"}));
}

TEST(SecretMask, SecretNamesByTheirWords) {
  for (std::string_view name :
       {"OPENAI_API_KEY", "apiKey", "api-key", "x-api-key", "ANTHROPIC_AUTH_TOKEN", "auth", "Authorization",
        "client_secret", "secretAccessKey", "password", "db_passwd", "credentials", "api_keys",
        "OPENAI_API_KEY_2", "OPENAI_API_KEY_BACKUP", "HF_TOKEN", "access_token"})
    EXPECT_TRUE(is_secret_name(name)) << name;
  for (std::string_view name :
       {"model", "selectedAuthType", "selectedType", "auth_method", "max_tokens", "maxOutputTokens", "key_id",
        "keyboard", "monkey_mode", "tokenizer", "token_limit", "requires_openai_auth_flow"})
    EXPECT_FALSE(is_secret_name(name)) << name;
}

TEST(SecretMask, OneMaskingForWholeTexts) {
  // The text form keeps the lines and their ends as they were, and masks known keys of any shape.
  EXPECT_EQ(mask_secret_text("Error: plainWrongKey77 rejected\nmodel: gemini-api-key\n", {"plainWrongKey77"}),
            "Error: ****ey77 rejected\nmodel: gemini-api-key\n");
  EXPECT_EQ(mask_secret_text(""), "");
  EXPECT_EQ(mask_secret_text("a\n\nOPENAI_API_KEY=sk-x-123456"), "a\n\nOPENAI_API_KEY=****3456");
}

TEST(SecretMask, LinesOfAnyLengthInOnePass) {
  for (const std::string& line : {std::string(1'000'000, 'a'), "api_key = \"" + std::string(1'000'000, 'k') + "\"",
                                  std::string(500'000, '"') + std::string(500'000, '{')}) {
    std::vector<std::string> masked = mask_secret_lines({line});
    ASSERT_EQ(masked.size(), 1u);
    EXPECT_LE(masked[0].size(), line.size());
  }
}

}  // namespace
}  // namespace orvane
