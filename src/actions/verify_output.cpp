#include "actions/verify_output.h"

#include <algorithm>
#include <array>
#include <regex>

#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "catalogue/tool_config.h"
#include "profiles/text_checks.h"

namespace orvane {

namespace {

constexpr size_t kLineBytes = 240;
constexpr size_t kShortestSecret = 6;

bool secret_name(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string_view word : {"key", "token", "secret", "password"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

void add_secret(std::vector<std::string>& out, std::string_view value) {
  if (value.size() >= kShortestSecret) out.emplace_back(value);
}

void collect_json_secrets(const nlohmann::json& node, bool named_secret, std::vector<std::string>& out) {
  if (node.is_string() && named_secret) add_secret(out, node.get_ref<const std::string&>());
  if (node.is_array())
    for (const auto& item : node) collect_json_secrets(item, named_secret, out);
  if (node.is_object())
    for (const auto& [name, value] : node.items()) collect_json_secrets(value, secret_name(name), out);
}

std::string_view unquoted(std::string_view value) {
  if (value.ends_with(',')) value.remove_suffix(1);
  value = trim_unicode_whitespace(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return lower;
}

bool token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

// Anything shaped like an API key ("sk-" and the like, then at least 8 more characters) or following
// "Bearer ", whatever file it came from.
std::string mask_key_shapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (!token_char(text[i]) || (i > 0 && token_char(text[i - 1]))) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && token_char(text[end])) ++end;
    std::string_view word(text.data() + i, end - i);
    const bool after_bearer =
        out.size() >= 7 && ascii_lower(std::string_view(out).substr(out.size() - 7)) == "bearer ";
    const bool key_prefix = word.size() >= 11 && (word.starts_with("sk-") || word.starts_with("sk_") ||
                                                  word.starts_with("ak-") || word.starts_with("pk-"));
    if (key_prefix)
      out.append(word.substr(0, 3)).append("****");
    else if (after_bearer && word.size() >= 8)
      out += "****";
    else
      out.append(word);
    i = end;
  }
  return out;
}

bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles)
    if (haystack.find(needle) != std::string_view::npos) return true;
  return false;
}

// Hosts a tool calls when it ignores the configured base URL or wants its vendor's sign-in.
bool names_vendor_host(std::string_view lower) {
  for (std::string_view official : {settings::anthropic_base_url, settings::openai_base_url,
                                    settings::gemini_base_url, settings::dashscope_base_url})
    if (lower.find(ascii_lower(url_host(official))) != std::string_view::npos) return true;
  return contains_any(lower, {"api.anthropic.com", "api.openai.com", "chatgpt.com", "auth.openai.com",
                              "generativelanguage.googleapis.com", "cloudcode-pa.googleapis.com",
                              "accounts.google.com", "chat.qwen.ai", "portal.qwen.ai", "openrouter.ai"});
}

bool says_status(std::string_view lower, std::string_view code) {
  static const std::array<std::string_view, 4> before = {"status ", "status: ", "status code ", "http "};
  for (size_t at = lower.find(code); at != std::string_view::npos; at = lower.find(code, at + 1)) {
    const bool starts = at == 0 || !std::isdigit(static_cast<unsigned char>(lower[at - 1]));
    const size_t end = at + code.size();
    const bool ends = end == lower.size() || !std::isdigit(static_cast<unsigned char>(lower[end]));
    if (!starts || !ends) continue;
    // A bare number counts next to the words that report an HTTP answer, or as a leading "401 …"/"401:".
    for (std::string_view word : before)
      if (at >= word.size() && lower.substr(at - word.size(), word.size()) == word) return true;
    if (end < lower.size() && (lower[end] == ' ' || lower[end] == ':' || lower[end] == ')')) return true;
  }
  return false;
}

}  // namespace

std::string without_terminal_codes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\x1b' && i + 1 < text.size()) {
      const char kind = text[i + 1];
      if (kind == '[') {  // control sequence: parameters, then one final byte
        i += 2;
        while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
      } else if (kind == ']') {  // operating system command: up to BEL or ESC backslash
        i += 2;
        while (i < text.size() && text[i] != '\x07' &&
               !(text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\'))
          ++i;
        if (i < text.size() && text[i] == '\x1b') ++i;
      } else {
        ++i;
        if ((kind == '(' || kind == ')') && i + 1 < text.size()) ++i;
      }
      continue;
    }
    if (c == '\r') {
      // A redraw of the same line: what follows replaces what came before, unless the line ends here.
      if (i + 1 < text.size() && text[i + 1] != '\n') {
        size_t line_start = out.rfind('\n');
        out.erase(line_start == std::string::npos ? 0 : line_start + 1);
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') continue;
    out += c;
  }
  return out;
}

std::vector<std::string> plain_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim_unicode_whitespace(text.substr(start, end - start));
    if (!line.empty()) {
      if (line.size() > kLineBytes) {
        size_t cut = kLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line = line.substr(0, cut);
      }
      lines.emplace_back(line);
    }
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> secrets_in(std::string_view file_text) {
  std::vector<std::string> out;
  nlohmann::json json = nlohmann::json::parse(file_text, nullptr, false);
  if (!json.is_discarded() && (json.is_object() || json.is_array())) {
    collect_json_secrets(json, false, out);
    return out;
  }
  static const std::regex setting(R"(^\s*(?:export\s+)?["']?([A-Za-z0-9_.\-]+)["']?\s*[=:]\s*(.*)$)");
  for (const std::string& line : plain_lines(file_text)) {
    std::smatch match;
    if (!std::regex_match(line, match, setting) || !secret_name(match.str(1))) continue;
    add_secret(out, unquoted(match.str(2)));
  }
  return out;
}

std::string mask_secrets(std::string text, const std::vector<std::string>& secrets) {
  std::vector<std::string> longest_first = secrets;
  std::sort(longest_first.begin(), longest_first.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& secret : longest_first) {
    if (secret.empty()) continue;
    const std::string mask = secret.size() >= 12 ? secret.substr(0, 3) + "****" : "****";
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + mask.size()))
      text.replace(at, secret.size(), mask);
  }
  return mask_key_shapes(text);
}

std::string failure_reason(std::string_view output, int exit_status, bool timed_out, bool relay_route) {
  const std::string lower = ascii_lower(output);
  if (relay_route && names_vendor_host(lower)) return "工具没有读取 Orvane 写的配置";
  if (says_status(lower, "401") || says_status(lower, "403") ||
      contains_any(lower, {"invalid api key", "invalid_api_key", "incorrect api key", "api key not valid",
                           "invalid x-api-key", "authentication_error", "unauthorized", "invalid token",
                           "令牌无效", "无效的令牌", "密钥无效"}))
    return "密钥无效";
  if (contains_any(lower, {"model_not_found", "model not found", "unknown model", "no such model",
                           "invalid model", "not_found_error", "模型不存在", "无可用渠道"}) ||
      (lower.find("model") != std::string::npos &&
       (says_status(lower, "404") || contains_any(lower, {"does not exist", "not supported", "not found"}))))
    return "模型不存在";
  if (contains_any(lower, {"econnrefused",
                           "connection refused",
                           "enotfound",
                           "getaddrinfo",
                           "eai_again",
                           "could not resolve",
                           "name resolution",
                           "dns error",
                           "failed to lookup",
                           "certificate",
                           "ssl",
                           "tls",
                           "etimedout",
                           "timed out",
                           "timeout",
                           "connection error",
                           "error connecting",
                           "failed to connect",
                           "unable to connect",
                           "error sending request",
                           "fetch failed",
                           "network error",
                           "socket hang up",
                           "econnreset",
                           "connection reset",
                           "stream disconnected"}))
    return "连不上中转";
  if (contains_any(lower, {"/login", "log in", "login", "sign in", "signin", "oauth", "auth method",
                           "authentication method", "not authenticated", "no api key", "api key not found",
                           "missing api key", "api key is required", "api_key is required", "set an api key",
                           "apikey is required"}))
    return "工具没有读取 Orvane 写的配置";
  if (timed_out) return "超时";
  return exit_status == 0 ? "没有收到预期的回答" : "工具运行出错";
}

}  // namespace orvane
