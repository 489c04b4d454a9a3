#pragma once
// A session that a thread of its own builds while its owner goes on with
// other work; the first use waits for it.
#include <functional>
#include <memory>

#include "models/inference_session.h"
#include "util/result.h"

namespace fenx {

class SessionBuild {
 public:
  // Starts `build` on a thread of its own, or runs it here when no thread
  // can be started.
  static SessionBuild start(std::function<Result<InferenceSession>()> build);
  // A build that is already over.
  static SessionBuild done(Result<InferenceSession> built);

  SessionBuild(SessionBuild&&) noexcept;
  SessionBuild& operator=(SessionBuild&&) noexcept;
  SessionBuild(const SessionBuild&) = delete;
  SessionBuild& operator=(const SessionBuild&) = delete;
  // Waits for a build still running: it uses what it was given until it ends.
  ~SessionBuild();

  // The session or the build's error, once the build is over.
  Result<InferenceSession>& get();

 private:
  struct State;
  explicit SessionBuild(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace fenx
