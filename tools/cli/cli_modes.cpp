#include "cli_modes.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "actions/verify.h"
#include "app/command_table.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/status_scan.h"

namespace orvane::cli {
namespace {

// Terminal columns a UTF-8 text takes: East Asian wide characters take two.
size_t display_width(std::string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
    width += (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                     (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                     (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
                     (c >= 0x20000 && c <= 0x3FFFD)
                 ? 2
                 : 1;
    i += length;
  }
  return width;
}

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// `orvane-cli status`: the status scan as a table, one tool per line.
int print_status() {
  RuntimeState state = scan_tools();
  std::vector<std::vector<std::string>> rows = {{"工具", "状态", "版本", "模型", "位置"}};
  for (const ToolStatus& s : state.tools)
    rows.push_back({s.name, s.status_text, s.version ? first_line(*s.version) : "-",
                    s.current_model.empty() ? "-" : s.current_model, s.installed_path.value_or("-")});
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], display_width(row[c]));
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - display_width(row[c]) + 2, ' ');
    }
    std::cout << line << "\n";
  }
  std::cout << "中转地址: " << state.relay_base_url << "\n";
  return 0;
}

// `orvane-cli verify TOOL`: runs the tool once against its written configuration; 0 when it passed.
int print_verification(const std::optional<std::string>& tool_id) {
  if (!tool_id) {
    std::cerr << "用法: orvane-cli verify 工具\n";
    return 2;
  }
  auto result = verify_tool(*tool_id);
  if (!result) {
    std::cerr << result.error() << "\n";
    return 1;
  }
  const std::string name = *tool_id == "aider" ? "Aider" : tool_display_name(*tool_id);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", result->seconds);
  if (result->ok)
    std::cout << name << "：验证通过（" << seconds << " 秒）\n";
  else
    std::cout << name << "：验证未通过，" << *result->reason << "（" << seconds << " 秒）\n";
  if (result->server_message) std::cout << "接口返回：" << *result->server_message << "\n";
  if (!result->reply.empty()) std::cout << "回复：\n";
  for (const std::string& line : result->reply) std::cout << "  " << line << "\n";
  if (!result->last_lines.empty()) std::cout << "工具最后的输出：\n";
  for (const std::string& line : result->last_lines) std::cout << "  " << line << "\n";
  return result->ok ? 0 : 1;
}

// `orvane-cli --help`: how to call it, then every command of the table with its JSON arguments.
int print_help() {
  std::cout << usage_text() << "\n"
            << "      orvane-cli status       以表格列出各工具的状态\n"
            << "      orvane-cli verify 工具  按已写入的配置实际运行一次该工具，报告是否接通\n"
            << "      orvane-cli --version    显示版本\n"
            << "      orvane-cli --help       显示本说明\n\n"
            << "命令及其参数（一个 JSON 对象）:\n";
  for (const Command& command : command_table()) {
    std::string line = "  " + std::string(command.name);
    for (size_t i = 0; i < command.args.size(); ++i) {
      const ArgSpec& arg = command.args[i];
      line += std::string(i == 0 ? std::max<size_t>(28 - line.size(), 1) : 0, ' ') + (i == 0 ? "{" : ", ");
      line += "\"" + std::string(arg.key) + "\": " +
              (arg.type == ArgType::text            ? "文本"
               : arg.type == ArgType::optional_text ? "文本或 null，可省略"
               : arg.type == ArgType::object        ? "对象"
                                                    : "布尔值或 null，可省略");
    }
    std::cout << line << (command.args.empty() ? "" : "}") << "\n";
  }
  std::cout << "\n成功时在标准输出打印 JSON 结果，退出码 0；命令失败时在标准错误打印原因，退出码 1；"
               "命令名或参数有误时退出码 2。\n";
  return 0;
}

}  // namespace

std::string usage_text() { return "用法: orvane-cli 命令 ['JSON 参数']"; }

bool run_human_mode(const std::string& name, const std::optional<std::string>& argument, int& exit_code) {
  if (name == "status") exit_code = print_status();
  else if (name == "verify") exit_code = print_verification(argument);
  else if (name == "--help" || name == "-h") exit_code = print_help();
  else if (name == "--version") {
    std::cout << "orvane-cli " << settings::version << "\n";
    exit_code = 0;
  } else return false;
  return true;
}

}  // namespace orvane::cli
