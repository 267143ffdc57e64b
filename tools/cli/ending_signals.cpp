/*
 * While verifications run, SIGTERM, SIGINT and SIGHUP only record the signal and stop them; at
 * other times the handler restores the default action and re-raises at once. The destructor
 * restores the defaults and re-raises any recorded signal.
 */
#include "ending_signals.h"

#include <signal.h>

#include "actions/verify.h"

namespace orvane::cli {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t caught = 0;

void on_ending_signal(int sig) {
  if (!verifications_in_progress()) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  caught = sig;
  stop_verifications();
}

}  // namespace

EndingSignals::EndingSignals() {
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);
}

EndingSignals::~EndingSignals() {
  for (int sig : kEndingSignals) signal(sig, SIG_DFL);
  if (caught) raise(caught);
}

}  // namespace orvane::cli
