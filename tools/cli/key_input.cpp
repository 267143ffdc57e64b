/*
 * Gets the key for `use` from the sources in a fixed order and stores keys that did not come from
 * the key store. The prompt turns terminal echo off and installs SIGINT, SIGTERM and SIGHUP
 * handlers that put the saved terminal settings back before the signal takes effect; the earlier
 * handlers return once the line is read. read_line reads one byte at a time and caps the length.
 * Failures carry an exit code and a text that never holds the key.
 */
#include "key_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "app/remembered_keys.h"

namespace orvane::cli {

namespace {

// 64 KiB; a longer input is treated as a failed read.
constexpr size_t kKeyLimit = 64 * 1024;

// The terminal's settings while echo is off, put back by a signal that ends the prompt too.
termios saved_terminal{};

// Runs inside the signal handler: puts the terminal back, then restores the default action and
// re-raises so the signal still ends the program.
void restore_and_reraise(int signal) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Reads up to the first line feed (or the end); none when reading fails or the text is too long.
std::optional<std::string> read_line(int fd, bool whole_input) {
  std::string text;
  char c;
  while (true) {
    // Reading one byte at a time stops right at the line feed, leaving whatever follows unread.
    const ssize_t n = read(fd, &c, 1);
    // A read interrupted by a signal is retried; end of input (0) or an error ends the text.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c == '\n' && !whole_input) break;
    text += c;
    if (text.size() > kKeyLimit) return std::nullopt;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Echo goes off before the prompt shows, so nothing typed after it is echoed or dropped.
std::optional<std::string> prompt_without_echo(std::string_view tool_name) {
  if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return std::nullopt;
  termios quiet = saved_terminal;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // ECHONL still echoes the Enter key, so the cursor moves past the prompt line.
  quiet.c_lflag |= ECHONL;
  struct sigaction restore {}, old_int {}, old_term {}, old_hup {};
  restore.sa_handler = restore_and_reraise;
  sigemptyset(&restore.sa_mask);
  // The handlers go in before echo goes off, so a signal at any moment afterwards still restores
  // the terminal.
  sigaction(SIGINT, &restore, &old_int);
  sigaction(SIGTERM, &restore, &old_term);
  sigaction(SIGHUP, &restore, &old_hup);
  // TCSAFLUSH also drops input typed before echo went off.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::cerr << "请输入 " << tool_name << " 的密钥（输入内容不显示）：" << std::flush;
  std::optional<std::string> key = read_line(STDIN_FILENO, false);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  return key;
}

bool is_variable_name(std::string_view name) {
  // Only a valid variable name is accepted; something like "sk-abc" fails, which catches a key
  // typed in place of the name.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::expected<ObtainedKey, KeyFailure> given(std::optional<std::string> key, std::string_view empty_text) {
  // No value means reading failed (exit 1); an empty value is a usage error with the caller's text
  // (exit 2).
  if (!key) return std::unexpected(KeyFailure{kExitFailed, "读取密钥失败"});
  if (key->empty()) return std::unexpected(KeyFailure{kExitUsage, std::string(empty_text)});
  return ObtainedKey{std::move(*key), false};
}

// Shared by obtain_key and remember_obtained_key, so one run prints the notice at most once.
bool store_notice_given = false;

void say_store_unavailable() {
  if (store_notice_given) return;
  store_notice_given = true;
  std::cerr << "提示：系统密钥环不可用，密钥不会被记住，下次仍需传入。\n";
}

}  // namespace

std::expected<ObtainedKey, KeyFailure> obtain_key(const Invocation& call, std::string_view tool_id,
                                                  std::string_view tool_name, std::string_view route) {
  const bool terminal = isatty(STDIN_FILENO);
  if (call.has("key-stdin")) {
    if (terminal) return given(prompt_without_echo(tool_name), "没有输入密钥");
    return given(read_line(STDIN_FILENO, true), "标准输入里没有密钥");
  }
  if (auto name = call.value("key-env")) {
    if (!is_variable_name(*name))
      return std::unexpected(KeyFailure{kExitUsage, "--key-env 后面应是环境变量的名字，不是密钥本身"});
    const char* value = std::getenv(name->c_str());
    // An unset variable is turned into an empty string, so it gets the same usage error as an
    // empty one.
    return given(value ? std::optional<std::string>(value) : std::string(),
                 "--key-env 指定的环境变量没有设置或为空");
  }
  auto stored = load_remembered_key(tool_id, route);
  // An unavailable store does not stop the run: it gives the notice and falls through to the
  // prompt.
  if (!stored) say_store_unavailable();
  if (stored && *stored) return ObtainedKey{**stored, true};
  if (terminal) return given(prompt_without_echo(tool_name), "没有输入密钥");
  return std::unexpected(KeyFailure{
      kExitUsage, "没有可用的密钥：请用 --key-stdin 从标准输入传入，或用 --key-env 变量名 从环境变量读取"});
}

void remember_obtained_key(const ObtainedKey& key, std::string_view tool_id, std::string_view route) {
  if (key.remembered) return;
  auto saved = remember_key(tool_id, route, key.key);
  if (saved) return;
  // The unreadable-keys text is shown as it stands; every other failure only gives the
  // once-per-run notice.
  if (saved.error() == kUnreadableKeysText)
    std::cerr << "提示：" << saved.error() << "\n";
  else
    say_store_unavailable();
}

}  // namespace orvane::cli
