#include "app/dispatch.h"

#include <algorithm>
#include <exception>

#include "app/command_table.h"
#include "history/secret_mask.h"

namespace orvane {

const std::string& Args::text(std::string_view key) const {
  return *values.find(key)->second;
}

std::optional<std::string> Args::optional_text(std::string_view key) const {
  auto it = values.find(key);
  return it == values.end() ? std::nullopt : it->second;
}

const nlohmann::json& Args::object(std::string_view key) const {
  return objects.find(key)->second;
}

bool Args::flag(std::string_view key) const {
  auto it = flags.find(key);
  return it != flags.end() && it->second;
}

const Command* find_command(std::string_view name) {
  for (const Command& command : command_table())
    if (command.name == name) return &command;
  return nullptr;
}

std::string unknown_command_text(std::string_view name) {
  // A name that could be a command's is shown; anything else (a key pasted in the wrong place) is masked.
  const bool command_like = !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  return "未知命令: " + (command_like ? std::string(name) : mask_secret(name));
}

static std::string argument_error(const Command& command, const ArgSpec& spec) {
  const char* want = spec.type == ArgType::text            ? "文本"
                     : spec.type == ArgType::optional_text ? "文本或 null"
                     : spec.type == ArgType::object        ? "对象"
                                                           : "布尔值或 null";
  return "命令 " + std::string(command.name) + " 的参数 " + std::string(spec.key) + " 缺失或类型错误（应为" +
         want + "）";
}

std::expected<Args, std::string> decode_args(const Command& command, const nlohmann::json& args) {
  Args decoded;
  for (const ArgSpec& spec : command.args) {
    const nlohmann::json* value = nullptr;
    if (args.is_object()) {
      auto it = args.find(spec.key);
      if (it != args.end()) value = &*it;
    }
    if (spec.type == ArgType::optional_flag) {
      if (value && !value->is_boolean() && !value->is_null())
        return std::unexpected(argument_error(command, spec));
      decoded.flags.emplace(spec.key, value && value->is_boolean() && value->get<bool>());
    } else if (spec.type == ArgType::object) {
      if (!value || !value->is_object()) return std::unexpected(argument_error(command, spec));
      decoded.objects.emplace(spec.key, *value);
    } else if (value && value->is_string()) {
      decoded.values.emplace(spec.key, value->get<std::string>());
    } else if (spec.type == ArgType::optional_text && (!value || value->is_null())) {
      decoded.values.emplace(spec.key, std::nullopt);
    } else {
      return std::unexpected(argument_error(command, spec));
    }
  }
  return decoded;
}

static CommandResult worker_failure(const Command& command, const std::string& what) {
  if (command.runs == Runs::now) return std::unexpected("内部错误: " + what);
  if (command.worker_failure_prefix.empty()) return Value::array();
  return std::unexpected(std::string(command.worker_failure_prefix) + what);
}

CommandResult run_command(const Command& command, const Args& args) {
  try {
    return command.handler(args);
  } catch (const std::exception& e) {
    return worker_failure(command, e.what());
  } catch (...) {
    return worker_failure(command, "未知错误");
  }
}

}  // namespace orvane
