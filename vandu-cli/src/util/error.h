#pragma once
// Errors travel as values. An `Error` is a chain of messages, outermost first:
// a failed operation starts the chain with its own text (or an `ExitError`
// carrying the process exit status), and each caller that knows more puts a
// context text ("reading /x") in front of it. The error report prints the
// chain joined by ": " and exits with the status of the `ExitError` inside the
// chain, or 1 when there is none.
//
//   Result<std::string> read_file(const std::filesystem::path& p);  // value or Error
//   Status save(...);                                               // success or Error
//   if (!r) return std::move(r).take_error().context("reading " + p.string());
//   return Error(ExitError{kExitNotFound, "no vandu " + uid});
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vandu {

// Process exit statuses.
inline constexpr int kExitOk = 0;
// EXIT_FAILURE is the C library's macro, whose value is the status this program needs.
static_assert(EXIT_FAILURE == 1);
inline constexpr int kExitUsage = 2;
inline constexpr int kExitAppMissing = 3;
inline constexpr int kExitNotFound = 4;
inline constexpr int kExitRejected = 5;  // reserved: named in the agent text, raised by nothing
inline constexpr int kExitGuardrail = 6;

// The error value that carries the process exit status. Its display form is
// `message` alone.
struct ExitError {
  int32_t code = EXIT_FAILURE;
  std::string message;
};

class Error {
 public:
  // A plain error (exit status 1).
  explicit Error(std::string message) { chain_.push_back(Link{std::move(message), std::nullopt}); }
  Error(ExitError exit) { chain_.push_back(Link{std::move(exit.message), exit.code}); }

  // Puts `text` in front of the chain; the current error becomes its cause.
  Error context(std::string text) && {
    chain_.insert(chain_.begin(), Link{std::move(text), std::nullopt});
    return std::move(*this);
  }

  // The code of the outermost ExitError in the chain, when there is one.
  std::optional<int32_t> exit_code() const {
    for (const Link& link : chain_)
      if (link.exit_code) return link.exit_code;
    return std::nullopt;
  }
  int32_t exit_status() const { return exit_code().value_or(EXIT_FAILURE); }

  // The outermost message followed by each cause, joined by ": ".
  std::string display() const {
    std::string text;
    for (const Link& link : chain_) {
      if (&link != &chain_.front()) text += ": ";
      text += link.message;
    }
    return text;
  }
  // The outermost message alone.
  const std::string& message() const { return chain_.front().message; }

 private:
  struct Link {
    std::string message;
    std::optional<int32_t> exit_code;
  };
  std::vector<Link> chain_;  // never empty
};

// `ExitError::new` of the command handlers.
inline Error exit_error(int32_t code, std::string message) {
  return Error(ExitError{code, std::move(message)});
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
  Result(ExitError error) : state_(std::in_place_index<1>, Error(std::move(error))) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(state_); }
  Error take_error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Error> state_;
};

// Success with no value, or an error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}
  Result(ExitError error) : error_(Error(std::move(error))) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }
  Error take_error() && { return std::move(*error_); }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace vandu
