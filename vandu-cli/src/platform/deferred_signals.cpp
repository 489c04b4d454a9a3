/*
 * Blocks the four ending signals on construction and restores the saved mask on destruction, so
 * signals that arrive meanwhile are delivered at scope exit.
 */
#include "platform/deferred_signals.h"

namespace vandu {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

DeferredSignals::DeferredSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kEndingSignals) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

DeferredSignals::~DeferredSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vandu
