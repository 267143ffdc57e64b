#include "actions/verify_forms.h"

#include "actions/launch.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

const std::string kPrompt(kVerifyPrompt);

}  // namespace

std::optional<VerifyForm> verify_form(std::string_view id, const fs::path& home) {
  if (id == "claude")
    // No built-in tools, so nothing can be edited or run; no session file is left behind.
    return VerifyForm{{"-p", kPrompt, "--tools", "", "--no-session-persistence"},
                      {{"DISABLE_AUTOUPDATER", "1"},
                       {"DISABLE_TELEMETRY", "1"},
                       {"DISABLE_ERROR_REPORTING", "1"},
                       {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"}},
                      {".claude/settings.json"}};
  if (id == "codex")
    return VerifyForm{
        {"exec", "--skip-git-repo-check", "--sandbox", "read-only", "--ephemeral", "--color", "never", "-c",
         "check_for_update_on_startup=false", "-c", "analytics.enabled=false", kPrompt},
        {},
        {".codex/auth.json", ".codex/config.toml"}};
  if (id == "gemini")
    // Plan mode is the read-only mode of Gemini CLI and Qwen Code. Their system settings file switches the
    // update check and the usage statistics off.
    return VerifyForm{{"--skip-trust", "--approval-mode", "plan", "-p", kPrompt},
                      {{"GEMINI_TELEMETRY_ENABLED", "false"}},
                      {".gemini/.env", ".gemini/settings.json"},
                      "GEMINI_CLI_SYSTEM_SETTINGS_PATH",
                      R"({"general":{"enableAutoUpdate":false,"enableAutoUpdateNotification":false},)"
                      R"("privacy":{"usageStatisticsEnabled":false}})"};
  if (id == "qwencode")
    return VerifyForm{
        {"--approval-mode", "plan", "-p", kPrompt},
        {{"QWEN_TELEMETRY_ENABLED", "false"}},
        {".qwen/.env", ".qwen/settings.json"},
        "QWEN_CODE_SYSTEM_SETTINGS_PATH",
        R"({"general":{"enableAutoUpdate":false,"disableAutoUpdate":true,"disableUpdateNag":true},)"
        R"("privacy":{"usageStatisticsEnabled":false}})"};
  if (id == "opencode")
    // The plan agent may not edit files.
    return VerifyForm{{"run", "--agent", "plan", kPrompt},
                      {{"OPENCODE_DISABLE_AUTOUPDATE", "1"},
                       {"OPENCODE_DISABLE_MODELS_FETCH", "1"},
                       {"OPENCODE_DISABLE_LSP_DOWNLOAD", "1"}},
                      {".config/opencode/opencode.json"}};
  if (id == "codebuddy") {
    VerifyForm form{{"-p", kPrompt}, {}, {".codebuddy/models.json"}};
    if (auto model = codebuddy_model(home / ".codebuddy" / "models.json")) {
      form.args.push_back("--model");
      form.args.push_back(*model);
    }
    return form;
  }
  if (id == "openclaw")
    return VerifyForm{{"agent", "--local", "--message", kPrompt}, {}, {".openclaw/openclaw.json"}};
  if (id == "zeroclaw") return VerifyForm{{"agent", "-m", kPrompt}, {}, {".zeroclaw/config.toml"}};
  if (id == "picoclaw") return VerifyForm{{"agent", "-m", kPrompt}, {}, {".picoclaw/config.json"}};
  if (id == "nanobot") return VerifyForm{{"agent", "-m", kPrompt}, {}, {".nanobot/config.json"}};
  if (id == "hermes") return VerifyForm{{"chat", "-q", kPrompt}, {}, {".hermes/.env", ".hermes/config.yaml"}};
  if (id == "aider")
    // A dry run never writes a file; without git nothing is committed.
    return VerifyForm{
        {"--message", kPrompt, "--dry-run", "--no-git", "--no-auto-commits", "--no-check-update",
         "--analytics-disable", "--no-pretty", "--no-stream", "--no-show-model-warnings"},
        {},
        {".aider.conf.yml"}};
  return std::nullopt;
}

}  // namespace orvane
