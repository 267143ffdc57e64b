#include "platform/keystore.h"

namespace orvane::platform {

std::optional<std::string> secret_input_refusal(std::string_view name, std::string_view value) {
  if (name.empty()) return "密钥名称不能为空";
  if (name.find('\0') != std::string_view::npos) return "密钥名称不能包含空字符";
  if (value.find('\0') != std::string_view::npos) return "密钥内容不能包含空字符";
  return std::nullopt;
}

}  // namespace orvane::platform
