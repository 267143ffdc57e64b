// Reading a verification run's output: the reason of each failure and the relay's own words, from lines
// the real tools print (Claude Code, Codex, Gemini CLI, Qwen Code's request log, OpenCode's error log,
// OpenClaw's transport log), and the answer that a repeated prompt cannot give.
#include <gtest/gtest.h>

#include "actions/verify_output.h"
#include "actions/verify_question.h"

namespace orvane {
namespace {

// One row of the table: a tool's printed output, the reason it must map to, and the relay's words
// expected in server_message, or nullopt when the output carries only a status code or no words
// from the relay.
struct Explained {
  std::string name, output;
  std::string reason;
  std::optional<std::string> message;
  bool ends_run = true;  // names the failure as it comes (a name lookup is read only at the end)
};

// Each row is checked two ways: names_failure on the whole output decides whether the run may stop
// as soon as this text appears, and explain_failure gives the final reason and the relay's words.
// The expected words drop the tool's own prefix ("API Error: ", "ERROR: ") and keep the status
// with the text. The codex reconnect row expects only the last ERROR line. The Gemini row expects
// the JSON "message" value. The second Gemini row expects the words from the line that follows
// "Attempt 1 failed".
TEST(VerifyOutput, EachFailureTheToolsPrintHasItsReasonAndTheRelaysWords) {
  const std::vector<Explained> cases = {
      {"Claude Code, wrong key", "Failed to authenticate. API Error: 401 无效的令牌", "密钥无效",
       "401 无效的令牌"},
      {"Claude Code, rate limit", "API Error: Request rejected (429) · 当前分组上游负载已饱和，请稍后再试",
       "请求过于频繁或额度不足", "Request rejected (429) · 当前分组上游负载已饱和，请稍后再试"},
      {"Claude Code, relay down",
       "API Error: 503 当前没有可用的上游服务. This is a server-side issue, usually temporary — try again in "
       "a moment.",
       "中转服务出错",
       "503 当前没有可用的上游服务. This is a server-side issue, usually temporary — try again in a moment."},
      {"Claude Code, unknown model",
       "There's an issue with the selected model (claude-sonnet-4-6). It may not exist or you may not have "
       "access "
       "to it. Run --model to pick a different model.",
       "模型不存在", std::nullopt},
      {"Codex, wrong key after reconnecting",
       "ERROR: Reconnecting... 1/5\nERROR: unexpected status 401 Unauthorized: 无效的令牌, url: "
       "http://127.0.0.1:43117/v1/responses",
       "密钥无效",
       "unexpected status 401 Unauthorized: 无效的令牌, url: http://127.0.0.1:43117/v1/responses"},
      {"Codex, rate limit", "ERROR: exceeded retry limit, last status: 429 Too Many Requests",
       "请求过于频繁或额度不足", "exceeded retry limit, last status: 429 Too Many Requests"},
      {"Codex, unknown model", "ERROR: The model `gpt-5.5` does not exist", "模型不存在",
       "The model `gpt-5.5` does not exist"},
      {"Gemini CLI, wrong key",
       "Error when talking to Gemini API Full report available at: /tmp/r.json _ApiError: "
       "{\"error\":{\"code\":401,\"message\":\"无效的令牌\",\"status\":\"UNAUTHENTICATED\"}}",
       "密钥无效", "无效的令牌"},
      {"Gemini CLI, quota: the words come from the next line",
       "Attempt 1 failed: 当前分组上游负载已饱和，请稍后再试. Max attempts reached\nError when talking to "
       "Gemini API "
       "RetryableQuotaError: 当前分组上游负载已饱和，请稍后再试",
       "请求过于频繁或额度不足", "当前分组上游负载已饱和，请稍后再试"},
      {"Qwen Code's request log", "request error: 503 当前没有可用的上游服务", "中转服务出错",
       "503 当前没有可用的上游服务"},
      {"OpenCode's error log, words only",
       "timestamp=2026-12-17T01:16:08.006Z level=ERROR message=\"stream error\" providerID=ov "
       "error.error=\"AI_APICallError: 当前分组上游负载已饱和，请稍后再试\"",
       "请求过于频繁或额度不足", "当前分组上游负载已饱和，请稍后再试"},
      {"OpenClaw's transport log: a status, no words",
       "[provider-transport-fetch] [model-fetch] response provider=ov api=openai-completions model=gpt-5.5 "
       "status=429 elapsedMs=23",
       "请求过于频繁或额度不足", std::nullopt},
      {"a refused connection", "Error: fetch failed: ECONNREFUSED (http://127.0.0.1:9/v1/chat/completions)",
       "连不上中转", std::nullopt},
      {"the vendor's host while on the relay",
       "Error: request to https://api.openai.com/v1/responses failed, reason: getaddrinfo ENOTFOUND "
       "api.openai.com",
       "工具没有读取 Orvane 写的配置", std::nullopt, false},
  };
  for (const Explained& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names_failure(c.output), c.ends_run);
    // Exit status 1, no timeout and the relay route are the same for every row, so only the output
    // text decides the reason here.
    const Failure failure = explain_failure(c.output, 1, false, Route::relay);
    EXPECT_EQ(failure.reason, c.reason);
    EXPECT_EQ(failure.server_message, c.message);
  }
}

// The same texts that map to relay reasons on Route::relay map to reasons about the official
// endpoint on Route::official. ENOTFOUND for the vendor's host is a connection failure here, while
// on the relay it means the tool ignored the written configuration.
TEST(VerifyOutput, OnTheOfficialRouteTheReasonNamesTheOfficialEndpoint) {
  EXPECT_EQ(explain_failure("API Error: 503 overloaded", 1, false, Route::official).reason, "官方接口出错");
  EXPECT_EQ(explain_failure("Error: connect ECONNREFUSED", 1, false, Route::official).reason,
            "连不上官方接口");
  EXPECT_EQ(explain_failure("getaddrinfo ENOTFOUND api.openai.com", 1, false, Route::official).reason,
            "连不上官方接口");
  // A configuration that points nowhere known is taken as the relay's.
  EXPECT_EQ(explain_failure("API Error: 503 overloaded", 1, false, std::nullopt).reason, "中转服务出错");
}

// Numbers that look like statuses (500 ms, 401 files, status=200), unrelated error codes such as
// EACCES, the prompt itself and a bare "fetch failed" must not stop a run early, or a healthy run
// would be cut short.
TEST(VerifyOutput, LinesThatNameNoFailureLetTheRunGoOn) {
  for (const std::string line :
       {"Request took 500 ms", "Loaded 401 files", "[provider-transport-fetch] response status=200",
        "Ripgrep not available: spawn /x/rg EACCES. Falling back to built-in grep.",
        "Security Warning: Skipping file: writable by group or others (mode: 41777)",
        "request timeout set to 600000 ms", "Add 317 and 482. Reply with only the sum, digits only.",
        "model: gpt-5.5", "fetch failed"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(names_failure(line));
  }
}

// With no failure-naming line, the end of the run decides the reason. EAI_AGAIN means the relay
// can't be reached. A login prompt means the configuration was not read. Exit status -1 with the
// timeout flag set means a timeout. Exit status 0 with only the prompt echoed means no expected
// answer. Any other nonzero exit, such as 139, means the tool itself failed.
TEST(VerifyOutput, WhatTheEndOfARunSaysWhenNoLineNamesAFailure) {
  EXPECT_EQ(explain_failure("getaddrinfo EAI_AGAIN 127.0.0.1", 1, false, Route::relay).reason, "连不上中转");
  EXPECT_EQ(explain_failure("Please run /login", 1, false, Route::relay).reason,
            "工具没有读取 Orvane 写的配置");
  EXPECT_EQ(explain_failure("Thinking…", -1, true, Route::relay).reason, "超时");
  EXPECT_EQ(explain_failure("Add 317 and 482.", 0, false, Route::relay).reason, "没有收到预期的回答");
  EXPECT_EQ(explain_failure("Segmentation fault", 139, false, Route::relay).reason, "工具运行出错");
}

TEST(VerifyQuestionTest, OnlyTheSumAloneOnItsLineIsTheAnswer) {
  // Fifty draws cover the random operands. Each prompt must parse as "Add a and b.", the answer
  // must be their decimal sum, and the prompt alone must never count as giving it.
  for (int i = 0; i < 50; ++i) {
    const VerifyQuestion question = new_verify_question();
    int a = 0, b = 0;
    ASSERT_EQ(std::sscanf(question.prompt.c_str(), "Add %d and %d.", &a, &b), 2) << question.prompt;
    EXPECT_EQ(question.answer, std::to_string(a + b));
    EXPECT_FALSE(gives_answer(question.prompt, question.answer));
    // The answer alone is never taken for a failure the relay named.
    EXPECT_FALSE(names_failure(question.answer)) << question.answer;
  }
  // Expected outcome of gives_answer for one output text, all checked against the fixed answer
  // "799".
  struct Case {
    std::string out;
    bool gives;
  };
  // The sum counts only when it stands alone on a line. Surrounding spaces, a trailing "." or "。",
  // earlier lines, and one leading marker ("•", "⏺", ">") are allowed. It fails inside a sentence,
  // as part of a longer number ("7990"), when more follows ("799 + 1"), and on empty output.
  for (const Case& c :
       {Case{"799", true}, Case{"799\n", true}, Case{"  799.  ", true}, Case{"思考中\n799。\n", true},
        Case{"• 799", true}, Case{"⏺ 799", true}, Case{"> 799", true},
        Case{"The sum is 799", false}, Case{"7990", false}, Case{"799 + 1", false}, Case{"• The sum is 799", false},
        Case{"Add 317 and 482. Reply with only the sum, digits only.", false}, Case{"", false}}) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(gives_answer(c.out, "799"), c.gives);
  }
}

}  // namespace
}  // namespace orvane
