/*
 * Sets up broken-pipe handling, reads the command line, then either prints the version and returns
 * 0 or runs with the parsed options.
 */
#include <cstdio>

#include "app/settings.h"
#include "platform/broken_pipe.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  orvane::platform::survive_broken_pipes();
  const orvane::RunOptions options = orvane::parse_run_options(argc, argv);
  if (options.show_version) {
    std::printf("Orvane %s\n", orvane::settings::version);
    return 0;
  }
  orvane::run(options);
}
