#include "actions/verify_output.h"

#include <algorithm>
#include <array>

#include <toml++/toml.h>
#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/tool_config.h"
#include "formats/json_pretty.h"
#include "history/secret_mask.h"
#include "profiles/text_checks.h"

namespace orvane {

namespace {

enum class FailureKind { key, rate_limit, model, relay_error, unreachable };

constexpr size_t kLineBytes = 240;
constexpr size_t kShortestSecret = 6;

void add_secret(std::vector<std::string>& out, std::string_view value) {
  if (value.size() >= kShortestSecret) out.emplace_back(value);
}

void collect_json_secrets(const nlohmann::json& node, bool named_secret, std::vector<std::string>& out) {
  if (node.is_string() && named_secret) add_secret(out, node.get_ref<const std::string&>());
  if (node.is_array())
    for (const auto& item : node) collect_json_secrets(item, named_secret, out);
  if (node.is_object())
    for (const auto& [name, value] : node.items()) collect_json_secrets(value, is_secret_name(name), out);
}

// TOML: inline tables too ("providers.ov = { api_key = … }"), which no line pattern sees.
void collect_toml_secrets(const toml::node& node, bool named_secret, std::vector<std::string>& out) {
  if (const auto* text = node.as_string(); text && named_secret) add_secret(out, text->get());
  if (const auto* array = node.as_array())
    for (const toml::node& item : *array) collect_toml_secrets(item, named_secret, out);
  if (const auto* table = node.as_table())
    for (const auto& [name, value] : *table) collect_toml_secrets(value, is_secret_name(name.str()), out);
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

bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles)
    if (haystack.find(needle) != std::string_view::npos) return true;
  return false;
}

// Hosts a tool calls when it ignores the configured base URL or wants its vendor's sign-in.
bool names_vendor_host(std::string_view lower) {
  for (const OfficialApi& official : official_apis())
    if (lower.find(ascii_lower(url_host(official.base_url))) != std::string_view::npos) return true;
  return contains_any(lower, {"api.anthropic.com", "api.openai.com", "chatgpt.com", "auth.openai.com",
                              "generativelanguage.googleapis.com", "cloudcode-pa.googleapis.com",
                              "accounts.google.com", "chat.qwen.ai", "portal.qwen.ai", "openrouter.ai"});
}

// Whether the line reports the HTTP status `code`: a number standing alone after the words that report a
// status ("status 401", "API Error: 429", "\"code\":404", "(429)"), at the start of the line, or before
// the status's own name ("503 Service Unavailable").
bool says_status(std::string_view lower, std::string_view code) {
  static constexpr std::array<std::string_view, 14> before = {
      "status ", "status: ", "status=", "status code ", "status code: ", "statuscode: ", "http ", "http/1.1 ",
      "error: ",  "error ",  "code: ",  "code ",        "\"code\":",      "\"status\":"};
  static constexpr std::array<std::string_view, 8> names = {
      "unauthorized",          "forbidden",   "not found",           "too many requests",
      "internal server error", "bad gateway", "service unavailable", "gateway timeout"};
  for (size_t at = lower.find(code); at != std::string_view::npos; at = lower.find(code, at + 1)) {
    const size_t end = at + code.size();
    if ((at > 0 && std::isdigit(static_cast<unsigned char>(lower[at - 1]))) ||
        (end < lower.size() && std::isdigit(static_cast<unsigned char>(lower[end]))))
      continue;
    const std::string_view head = lower.substr(0, at), rest = lower.substr(end);
    for (std::string_view word : before)
      if (head.ends_with(word)) return true;
    if (head.ends_with('(') && rest.starts_with(')')) return true;
    if (trim_unicode_whitespace(head).empty() && (rest.empty() || rest[0] == ' ' || rest[0] == ':')) return true;
    for (std::string_view name : names)
      if (rest.starts_with(" ") && rest.substr(1).starts_with(name)) return true;
  }
  return false;
}

bool says_any_status(std::string_view lower, std::initializer_list<std::string_view> codes) {
  for (std::string_view code : codes)
    if (says_status(lower, code)) return true;
  return false;
}

// What one line of a tool's output (lower-cased) says went wrong, when it names a failure that no retry
// of the tool can mend: the relay's answer about the key, the rate or quota, itself, the model, or a
// connection it refused or dropped.
std::optional<FailureKind> failure_in_line(std::string_view lower) {
  if (says_any_status(lower, {"401", "403"}) ||
      contains_any(lower, {"invalid api key", "invalid_api_key", "incorrect api key", "api key not valid",
                           "invalid x-api-key", "authentication_error", "permission_error", "unauthenticated",
                           "permission_denied", "failed to authenticate", "unauthorized", "invalid token",
                           "令牌无效", "无效的令牌", "令牌已被禁用", "令牌已过期", "密钥无效"}))
    return FailureKind::key;
  if (says_status(lower, "429") ||
      contains_any(lower, {"rate limit", "rate_limit", "ratelimit", "too many requests", "quota",
                           "resource_exhausted", "resource exhausted", "请求过于频繁", "负载已饱和", "额度不足",
                           "余额不足", "额度已用尽"}))
    return FailureKind::rate_limit;
  if (contains_any(lower, {"model_not_found", "model not found", "unknown model", "no such model",
                           "invalid model", "modelnotfounderror", "模型不存在", "无可用渠道"}) ||
      (lower.find("model") != std::string_view::npos &&
       (says_status(lower, "404") || contains_any(lower, {"not exist", "not found", "not supported"}))))
    return FailureKind::model;
  if (says_any_status(lower, {"500", "502", "503", "504", "520", "521", "522", "523", "524", "529"}) ||
      contains_any(lower, {"internal server error", "bad gateway", "service unavailable", "gateway timeout",
                           "overloaded", "server_error", "上游服务", "服务不可用", "服务暂时不可用"}))
    return FailureKind::relay_error;
  if (contains_any(lower, {"econnrefused", "connection refused", "econnreset", "connection reset",
                           "socket hang up", "stream disconnected"}))
    return FailureKind::unreachable;
  return std::nullopt;
}

// The lines of `output` that name a failure, in order, with what each names.
std::vector<std::pair<FailureKind, std::string_view>> failure_lines(std::string_view output) {
  std::vector<std::pair<FailureKind, std::string_view>> found;
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view line = output.substr(start, end - start);
    if (auto kind = failure_in_line(ascii_lower(line))) found.emplace_back(*kind, line);
    start = end + 1;
  }
  return found;
}

std::string first_plain_line(std::string_view text) {
  std::vector<std::string> lines = plain_lines(text);
  return lines.empty() ? std::string() : lines.front();
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

size_t skip_spaces(std::string_view text, size_t i) {
  while (i < text.size() && is_space(text[i])) ++i;
  return i;
}

// The string of the first "message": "…" member in a line, decoded. One pass over the line.
std::optional<std::string> json_message(std::string_view line) {
  constexpr std::string_view kName = "\"message\"";
  for (size_t at = line.find(kName); at != std::string_view::npos; at = line.find(kName, at + 1)) {
    size_t i = skip_spaces(line, at + kName.size());
    if (i >= line.size() || line[i] != ':') continue;
    i = skip_spaces(line, i + 1);
    if (i >= line.size() || line[i] != '"') continue;
    size_t end = i + 1;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    if (end >= line.size()) return std::nullopt;
    const std::optional<nlohmann::json> text = parse_json(line.substr(i, end + 1 - i));
    return text && text->is_string() ? std::optional(text->get<std::string>()) : std::nullopt;
  }
  return std::nullopt;
}

// "NAME=value", "export NAME=value", "name: value", the name maybe quoted: the name and the raw value.
std::optional<std::pair<std::string_view, std::string_view>> setting_line(std::string_view line) {
  size_t i = skip_spaces(line, 0);
  if (line.substr(i).starts_with("export") && i + 6 < line.size() && is_space(line[i + 6]))
    i = skip_spaces(line, i + 6);
  if (i < line.size() && (line[i] == '"' || line[i] == '\'')) ++i;
  const size_t start = i;
  while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_' ||
                             line[i] == '.' || line[i] == '-'))
    ++i;
  if (i == start) return std::nullopt;
  const std::string_view name = line.substr(start, i - start);
  if (i < line.size() && (line[i] == '"' || line[i] == '\'')) ++i;
  i = skip_spaces(line, i);
  if (i >= line.size() || (line[i] != '=' && line[i] != ':')) return std::nullopt;
  return std::pair{name, line.substr(skip_spaces(line, i + 1))};
}

// The relay's own words in a failure line: the "message" of a JSON error in it, else what follows its
// last "error: ". None when the line has neither (a status alone).
std::optional<std::string> relay_words(std::string_view line) {
  if (auto text = json_message(line); text && !first_plain_line(*text).empty())
    return first_plain_line(*text);
  if (size_t at = ascii_lower(line).rfind("error: "); at != std::string::npos) {
    std::string_view rest = trim_unicode_whitespace(line.substr(at + 7));
    while (!rest.empty() && (rest.back() == '"' || rest.back() == '\'')) rest.remove_suffix(1);
    if (!rest.empty()) return first_plain_line(rest);
  }
  return std::nullopt;
}

std::string reason_for(FailureKind kind, Route route) {
  const bool relay = route == Route::relay;
  switch (kind) {
    case FailureKind::key:
      return "密钥无效";
    case FailureKind::rate_limit:
      return "请求过于频繁或额度不足";
    case FailureKind::model:
      return "模型不存在";
    case FailureKind::relay_error:
      return relay ? "中转服务出错" : "官方接口出错";
    case FailureKind::unreachable:
      break;
  }
  return relay ? "连不上中转" : "连不上官方接口";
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
  const std::optional<nlohmann::json> json = parse_json(file_text);
  if (json && (json->is_object() || json->is_array())) {
    collect_json_secrets(*json, false, out);
    return out;
  }
  try {
    const toml::table table = toml::parse(file_text);
    collect_toml_secrets(table, false, out);
    if (!out.empty()) return out;
  } catch (const toml::parse_error&) {
    // Not TOML: the lines below.
  }
  for (const std::string& line : plain_lines(file_text)) {
    const auto setting = setting_line(line);
    if (setting && is_secret_name(setting->first)) add_secret(out, unquoted(setting->second));
  }
  return out;
}

bool names_failure(std::string_view output) {
  return !failure_lines(output).empty();
}

bool asks_for_sign_in(std::string_view output) {
  const std::string lower = ascii_lower(output);
  return contains_any(lower, {"/login", "log in", "login", "sign in", "signin", "oauth", "auth method",
                              "authentication method", "not authenticated", "no api key", "api key not found",
                              "missing api key", "api key is required", "api_key is required",
                              "set an api key", "apikey is required"});
}

Failure explain_failure(std::string_view output, int exit_status, bool timed_out, std::optional<Route> route) {
  const std::string lower = ascii_lower(output);
  if (route == Route::relay && names_vendor_host(lower)) return {"工具没有读取 Orvane 写的配置"};
  // The first failure named is the reason; the relay's words come from the first line of an answer that
  // has them.
  if (auto failures = failure_lines(output); !failures.empty()) {
    Failure failure{reason_for(failures.front().first, route.value_or(Route::relay))};
    for (const auto& [kind, line] : failures)
      if (kind != FailureKind::unreachable && (failure.server_message = relay_words(line))) break;
    return failure;
  }
  // Words that a tool also prints about calls of its own (update checks, plugins): read only once it
  // has ended, never to end it.
  if (contains_any(lower, {"enotfound", "getaddrinfo", "eai_again", "could not resolve", "name resolution",
                           "dns error", "failed to lookup", "certificate", "ssl", "tls", "etimedout", "timed out",
                           "timeout", "connection error", "error connecting", "failed to connect",
                           "unable to connect", "error sending request", "fetch failed", "network error"}))
    return {reason_for(FailureKind::unreachable, route.value_or(Route::relay))};
  if (asks_for_sign_in(lower)) return {"工具没有读取 Orvane 写的配置"};
  if (timed_out) return {"超时"};
  return {exit_status == 0 ? "没有收到预期的回答" : "工具运行出错"};
}

}  // namespace orvane
