#include "platform/deferred_signals.h"

namespace vandu {
namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

DeferredSignals::DeferredSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : ENDING_SIGNALS) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

DeferredSignals::~DeferredSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vandu
