#pragma once
// Holding back the signals that ask the process to end (interrupt,
// termination, hang-up, quit) across a step that must not be cut in two.
// Signals that arrive meanwhile wait and take effect when the step is over,
// so a polite kill lands before or after it, never inside. SIGKILL cannot be
// held back.
//
//   {
//     DeferredSignals held;
//     commit(); write_audit_lines();
//   }  // a pending Ctrl-C ends the process here, with both done
#include <signal.h>

namespace vandu {

class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vandu
