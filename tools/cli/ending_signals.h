// SIGTERM, SIGINT and SIGHUP while orvane-cli verifies a tool: the run ends as at its limit, the
// verification ends what the tool started and removes its scratch folder, and then the signal ends the
// program as it would have at once. At any other moment the signal has its usual effect at once.
#pragma once

namespace orvane::cli {

class EndingSignals {
 public:
  EndingSignals();   // takes the three signals over
  ~EndingSignals();  // gives them back, and raises the one that came, if any
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;
};

}  // namespace orvane::cli
