#include "util/linear_regex.h"

#include <hs/hs.h>

#include <cstdlib>
#include <string>

namespace fenx {

namespace {

// SINGLEMATCH: the scan stops at the first match, which is all we ask.
// ALLOWEMPTY: a pattern that can match the empty text (the empty pattern
// too) matches every text, as it does in the backtracking engine.
constexpr unsigned kCommonFlags = HS_FLAG_SINGLEMATCH | HS_FLAG_ALLOWEMPTY;
constexpr unsigned kUnicodeFlags = HS_FLAG_UTF8 | HS_FLAG_UCP;

// Per-thread scratch space, grown to fit every database the thread scans with.
class Scratch {
 public:
  ~Scratch() { hs_free_scratch(scratch_); }
  hs_scratch_t* fit(const hs_database_t* database) {
    if (hs_alloc_scratch(database, &scratch_) != HS_SUCCESS) return nullptr;
    return scratch_;
  }

 private:
  hs_scratch_t* scratch_ = nullptr;
};

int stop_at_first(unsigned, unsigned long long, unsigned long long, unsigned, void* found) {
  *static_cast<bool*>(found) = true;
  return 1;  // non-zero ends the scan
}

}  // namespace

struct LinearRegex::Database {
  hs_database_t* database = nullptr;
  ~Database() { hs_free_database(database); }
};

std::optional<LinearRegex> LinearRegex::compile(std::string_view pattern, LinearMode mode) {
  // The engine reads a NUL-terminated expression; an embedded NUL cannot be
  // passed on.
  if (pattern.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string expression(pattern);
  const unsigned flags = kCommonFlags | (mode == LinearMode::unicode ? kUnicodeFlags : 0u);
  hs_database_t* database = nullptr;
  hs_compile_error_t* error = nullptr;
  if (hs_compile(expression.c_str(), flags, HS_MODE_BLOCK, nullptr, &database, &error) != HS_SUCCESS) {
    hs_free_compile_error(error);
    return std::nullopt;
  }
  auto held = std::make_shared<Database>();
  held->database = database;
  return LinearRegex(std::move(held));
}

bool LinearRegex::matches(std::string_view text) const {
  thread_local Scratch scratch;
  hs_scratch_t* space = scratch.fit(database_->database);
  bool found = false;
  static constexpr char kEmpty[] = "";
  const char* data = text.data() != nullptr ? text.data() : kEmpty;
  // Only a scratch allocation can fail here, and only from lack of memory;
  // that ends the process as any failed allocation does.
  if (space == nullptr) std::abort();
  hs_scan(database_->database, data, static_cast<unsigned>(text.size()), 0, space, stop_at_first, &found);
  return found;
}

bool ends_only_dollar_sensitive(std::string_view pattern) {
  return pattern.find('$') != std::string_view::npos || pattern.find("\\Z") != std::string_view::npos;
}

}  // namespace fenx
