// What a new terminal would have: the user's login shell started once as an interactive login session
// (`$SHELL -lic`), in a scratch folder, with no terminal, without network where the system allows it
// (a network namespace of its own) and for 5 seconds at most. A login bash also reads ~/.bashrc, as the
// terminals of Linux desktops start bash without login.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The variables of `names` that such a shell exports, with their values; none when no shell could be
// asked or none answered in time. The names are removed from the environment it starts with, so only
// its start-up files can set them.
std::optional<std::map<std::string, std::string>> login_shell_variables(const std::vector<std::string_view>& names);

}  // namespace orvane
