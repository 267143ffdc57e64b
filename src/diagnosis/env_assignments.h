// Recognising where a start-up file assigns an environment variable: shell (bash, zsh, sh and
// /etc/environment), fish, systemd environment.d and ~/.pam_environment. Only real assignments count:
// comments, longer names, command-prefix assignments ("NAME=1 cmd") and erasing are not definitions.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvane {

enum class StartupSyntax { shell, fish, env_file, pam };

// The 1-based lines of one statement; a quoted value or a "\" continuation can span several.
struct LineRange {
  size_t first = 0;
  size_t last = 0;
  bool operator==(const LineRange&) const = default;
};

// Every statement of `text` that assigns `name`, in file order.
std::vector<LineRange> assignments_of(std::string_view text, std::string_view name, StartupSyntax syntax);

}  // namespace orvane
