#include <cstdio>

#include "app/settings.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  const orvane::RunOptions options = orvane::parse_run_options(argc, argv);
  if (options.show_version) {
    std::printf("Orvane %s\n", orvane::settings::version);
    return 0;
  }
  orvane::run(options);
}
