#include <string_view>

#include "shell/run.h"

namespace orvane {

RunOptions parse_run_options(int argc, char** argv) {
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") options.automation = true;
    if (arg == "--version") options.show_version = true;
  }
  return options;
}

}  // namespace orvane
