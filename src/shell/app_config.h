// The application's fixed configuration: names, the main window and the page's origin.
#pragma once

#include <string_view>

#include "app/settings.h"

namespace orvane::shell {

inline constexpr std::string_view product_name = "Orvane";
inline constexpr std::string_view version = settings::version;
inline constexpr std::string_view identifier = "com.orvanedesk.desktop";
inline constexpr std::string_view description = "Fixed relay desktop tool";

// The page is served from this origin by the shell's own URI scheme.
inline constexpr std::string_view scheme = "orvane";
inline constexpr std::string_view origin = "orvane://app";
inline constexpr std::string_view entry_page = "/index.html";

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
};

// The page's title bar restores exactly this size when leaving the maximised state.
inline constexpr WindowConfig main_window{"main", "Orvane", 1160, 680, 900, 560};

}  // namespace orvane::shell
