#include "models/session_build.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/memory.h"

namespace fenx {

struct SessionBuild::State {
  std::optional<Result<InferenceSession>> result;
  std::thread builder;

  void wait() {
    if (builder.joinable()) builder.join();
  }
};

SessionBuild::SessionBuild(std::unique_ptr<State> state) : state_(std::move(state)) {}
SessionBuild::SessionBuild(SessionBuild&&) noexcept = default;

SessionBuild& SessionBuild::operator=(SessionBuild&& other) noexcept {
  if (this != &other) {
    if (state_) state_->wait();
    state_ = std::move(other.state_);
  }
  return *this;
}

SessionBuild::~SessionBuild() {
  if (state_) state_->wait();
}

SessionBuild SessionBuild::start(std::function<Result<InferenceSession>()> build) {
  auto state = std::make_unique<State>();
  State* shared = state.get();
  try {
    // The state lives on the heap, so moving the holder does not move what
    // the thread writes to.
    state->builder = std::thread([shared, build] {
      // A session build allocates tens of megabytes, in large pages when the
      // process has asked for them.
      platform::advise_thread_heap_large_pages();
      // An exception must not end the process from a thread of its own.
      try {
        shared->result.emplace(build());
      } catch (const std::exception& e) {
        shared->result.emplace(make_error(e.what()));
      }
    });
  } catch (const std::system_error&) {
    state->result.emplace(build());
  }
  return SessionBuild(std::move(state));
}

SessionBuild SessionBuild::done(Result<InferenceSession> built) {
  auto state = std::make_unique<State>();
  state->result.emplace(std::move(built));
  return SessionBuild(std::move(state));
}

Result<InferenceSession>& SessionBuild::get() {
  state_->wait();
  return *state_->result;
}

}  // namespace fenx
