#include "platform/broken_pipe.h"

#include <csignal>

namespace orvane::platform {
namespace {

void on_broken_pipe(int) {}

}  // namespace

void survive_broken_pipes() {
  // Caught rather than ignored: a program started later gets SIGPIPE back at its default on exec, where
  // an ignored signal would stay ignored in every tool, shell and server Orvane runs.
  struct sigaction action {};
  action.sa_handler = on_broken_pipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace orvane::platform
