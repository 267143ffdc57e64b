// Lines of ten thousand to a million characters of every kind, through each reader of file text and tool
// output, on a thread with a 1 MiB stack: none may crash, and secrets stay masked.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "actions/verify_output.h"
#include "catalogue/status_scan.h"
#include "catalogue/tool_config.h"
#include "history/secret_mask.h"
#include "history/unified_diff.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

// 1 << 20 is 1,048,576 bytes, the stack each test body runs on, so a reader that recursed once per
// character of a million-character line would run out of it and crash the test program.
constexpr size_t kSmallStack = 1 << 20;
// Every test body below runs once per fill and length: 10 fills × 3 lengths gives 30 runs per
// test.
const size_t kLengths[] = {10'000, 100'000, 1'000'000};

// Runs `body` on a thread of its own whose stack is 1 MiB, and waits for it.
void on_small_stack(const std::function<void()>& body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  // ASSERT_EQ returns from this void function at once, so a refused stack size means the body is
  // never run.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
  pthread_t thread;
  // A lambda with no captures converts to the plain function pointer pthread_create needs; it
  // turns the void* back into the std::function and calls it.
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // The const_cast exists only because pthread_create takes a non-const void*; the body is only
  // ever called through a const pointer.
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  // Joining before returning keeps `body`, and everything its lambda captured by reference, alive
  // for as long as the thread runs.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// `unit` repeated to `length` characters.
std::string repeated(std::string_view unit, size_t length) {
  std::string text;
  // Reserving one unit more than `length` covers the last append, which can overshoot by up to one
  // unit before resize trims it.
  text.reserve(length + unit.size());
  while (text.size() < length) text += unit;
  // Trimming to an exact byte count can cut a multi-byte unit in half: "密钥" is 6 bytes, and 10,000
  // = 1,666 × 6 + 4, so the utf8 noise ends in a partial character.
  text.resize(length);
  return text;
}

struct Fill {
  const char* name;
  std::string_view unit;
  bool one_value = false;  // a run of it is one bare value after "NAME="
};

// Runs of what the old patterns recursed on: name characters, digits, quotes, escapes, blanks, and the
// mixed text of JSON and NAME=VALUE lines.
const Fill kFills[] = {
    {"word", "a", true},    {"name", "ab.c-d_", true}, {"digits", "7", true},
    {"utf8", "密钥", true}, {"quotes", "\""},          {"escapes", "\\\""},
    {"blanks", " \t"},      {"colons", ": "},          {"json", "\"message\":\"x\\\","},
    {"equals", "k=v "},
};

// Passed to the masker as a known secret and planted between two runs of noise; it must not show
// in any output.
constexpr std::string_view kLongLineKey = "sk-live-0123456789abcdefXYZ9";

TEST(LongLines, MaskerAndDiffKeepSecretsMasked) {
  for (const Fill& fill : kFills)
    for (size_t length : kLengths) {
      SCOPED_TRACE(std::string(fill.name) + " " + std::to_string(length));
      on_small_stack([&] {
        const std::string noise = repeated(fill.unit, length);
        // Four lines: bare noise, noise as an env value, noise as a JSON string value, and the key
        // buried mid-line; the last two values end in "tail9".
        const std::vector<std::string> lines = {
            noise,
            "OPENAI_API_KEY=" + noise + "tail9",
            "  \"api_key\": \"" + noise + "tail9\",",
            noise + " " + std::string(kLongLineKey) + " " + noise,
        };
        const std::vector<std::string> masked = mask_secret_lines(lines, {std::string(kLongLineKey)});
        ASSERT_EQ(masked.size(), lines.size());
        EXPECT_EQ(masked[3].find(kLongLineKey), std::string::npos);
        // The diff is built from the masked lines, so any key that survives masking would appear
        // here on a "+" line.
        const std::string diff = unified_diff({"model = \"a\""}, masked, "a", "b");
        EXPECT_EQ(diff.find(kLongLineKey), std::string::npos);
        if (fill.one_value) {
          // Four stars then the value's last four characters, which come from "tail9"; fills that
          // split into several values (quotes, blanks, colons and others) only have to hide the
          // key, not take this exact form.
          EXPECT_EQ(masked[1], "OPENAI_API_KEY=****ail9");
          EXPECT_EQ(masked[2], "  \"api_key\": \"****ail9\",");
          EXPECT_NE(diff.find("+OPENAI_API_KEY=****ail9\n"), std::string::npos);
        }
      });
    }
}

TEST(LongLines, VerifyOutputReaders) {
  for (const Fill& fill : kFills)
    for (size_t length : kLengths) {
      SCOPED_TRACE(std::string(fill.name) + " " + std::to_string(length));
      on_small_stack([&] {
        const std::string noise = repeated(fill.unit, length);
        // The key shares one line with a 401 JSON error whose message is the noise, and a second
        // line of bare noise follows.
        const std::string said = "Error: 401 {\"error\":{\"message\":\"" + noise + "\"}} " + noise + " " +
                                 std::string(kLongLineKey) + "\n" + noise + "\n";
        const Failure failure = explain_failure(said, 1, false, Route::relay);
        EXPECT_EQ(failure.reason, "密钥无效");
        const std::string file =
            "OPENAI_API_KEY=" + std::string(kLongLineKey) + "\n" + noise + "\nkey: " + noise + "\n";
        // The key must still be found on its OPENAI_API_KEY= line, with a noise line and a "key:"
        // line of noise after it, and then serve to mask the tool output.
        const std::vector<std::string> secrets = secrets_in(file);
        EXPECT_NE(std::find(secrets.begin(), secrets.end(), kLongLineKey), secrets.end());
        EXPECT_EQ(mask_secret_text(said, secrets).find(kLongLineKey), std::string::npos);
        EXPECT_FALSE(plain_lines(said).empty());
      });
    }
}

TEST(LongLines, ConfigReaders) {
  for (const Fill& fill : kFills)
    for (size_t length : kLengths) {
      SCOPED_TRACE(std::string(fill.name) + " " + std::to_string(length));
      on_small_stack([&] {
        const std::string noise = repeated(fill.unit, length);
        (void)read_model("hermes", "model:\n  default: " + noise + "\n");
        (void)read_model("codex", "model = \"" + noise + "\"\n");
        (void)read_model("claude", "{\"env\":{\"ANTHROPIC_MODEL\":\"" + noise + "\"}}");
        for (ConfigFormat format : {ConfigFormat::json, ConfigFormat::toml, ConfigFormat::yaml})
          (void)config_parse_error(format, noise);
      });
    }
  // The long scalars the core schema reads as numbers are numbers, whatever their length.
  for (size_t length : kLengths) {
    const std::string digits = repeated("7", length);
    on_small_stack([&] {
      // A scalar of digits alone is read as a number, so there is no model string, even at a
      // million digits; one trailing "x" makes it a string that comes back unchanged.
      EXPECT_EQ(read_model("hermes", "model:\n  default: " + digits + "\n"), std::nullopt);
      EXPECT_EQ(read_model("hermes", "model:\n  default: " + digits + "x\n"), digits + "x");
    });
  }
}

// FakeHome supplies the `bin` and `home` directories the scan below reads from.
struct LongLinesScan : ::testing::Test, test::FakeHome {};

TEST_F(LongLinesScan, StatusScanOfHugeHermesModel) {
  // A fake hermes that prints a version line, so the scan sees it as installed.
  test::write_fake_executable(bin.path(), "hermes", "echo 'Hermes Agent v0.1.0'\n");
  for (std::string_view unit : {"7", "ab.c-d_"})
    for (size_t length : kLengths) {
      const std::string value = repeated(unit, length);
      // The config is written on the normal thread; only the scan runs on the small stack.
      test::write_file(home.path() / ".hermes/config.yaml", "model:\n  default: " + value + "\n");
      on_small_stack([&] {
        const RuntimeState state = scan_tools();
        auto hermes = std::find_if(state.tools.begin(), state.tools.end(),
                                   [](const ToolStatus& s) { return s.id == "hermes"; });
        ASSERT_NE(hermes, state.tools.end());
        EXPECT_TRUE(hermes->installed);
        EXPECT_EQ(hermes->config_error, "");
        // An all-digit value reads as a number and not as a model name (see ConfigReaders), so
        // only the name-character value is compared.
        if (unit != "7") {
          EXPECT_EQ(hermes->current_model, value);
        }
      });
    }
}

}  // namespace
}  // namespace orvane
