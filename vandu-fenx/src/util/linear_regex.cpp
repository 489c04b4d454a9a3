#include "util/linear_regex.h"

#include <hs/hs.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/regex_profile.h"

namespace fenx {

namespace {

// SINGLEMATCH: the scan stops at the first match, which is all we ask.
// ALLOWEMPTY: a pattern that can match the empty text (the empty pattern
// too) matches every text, as it does in the backtracking engine.
constexpr unsigned kCommonFlags = HS_FLAG_SINGLEMATCH | HS_FLAG_ALLOWEMPTY;
constexpr unsigned kUnicodeFlags = HS_FLAG_UTF8 | HS_FLAG_UCP;

int stop_at_first(unsigned, unsigned long long, unsigned long long, unsigned, void* found) {
  *static_cast<bool*>(found) = true;
  return 1;  // non-zero ends the scan
}

}  // namespace

struct LinearRegex::Database {
  hs_database_t* database = nullptr;
  std::string label;  // for the profile: the pattern, or the literals
  // Tells databases apart for the scratch space, also one made where a freed
  // one was.
  uint64_t serial = next_serial();
  ~Database() { hs_free_database(database); }

  static uint64_t next_serial() {
    static std::atomic<uint64_t> made{0};
    return made.fetch_add(1, std::memory_order_relaxed);
  }
};

namespace {

// Per-thread scratch space, grown to fit every database the thread scans
// with, each once: hs_alloc_scratch checks its database on every call, which
// cost several times the scan of a text of a few kilobytes. A scratch grown
// for one database still serves the ones it was grown for before.
class Scratch {
 public:
  ~Scratch() { hs_free_scratch(scratch_); }
  hs_scratch_t* fit(const LinearRegex::Database& database) {
    if (std::find(fitted_.begin(), fitted_.end(), database.serial) != fitted_.end()) return scratch_;
    if (hs_alloc_scratch(database.database, &scratch_) != HS_SUCCESS) return nullptr;
    fitted_.push_back(database.serial);
    return scratch_;
  }

 private:
  hs_scratch_t* scratch_ = nullptr;
  std::vector<uint64_t> fitted_;
};

// One scan of text, every match reported to on_match, timed into the
// thread's profile when one is set.
void scan(const LinearRegex::Database& database, std::string_view text, match_event_handler on_match,
          void* context) {
  thread_local Scratch scratch;
  hs_scratch_t* space = scratch.fit(database);
  // Only a scratch allocation can fail here, and only from lack of memory;
  // that ends the process as any failed allocation does.
  if (space == nullptr) std::abort();
  static constexpr char kEmpty[] = "";
  const char* data = text.data() != nullptr ? text.data() : kEmpty;
  const ProfiledSearch timing;
  hs_scan(database.database, data, static_cast<unsigned>(text.size()), 0, space, on_match, context);
  timing.done(&database, database.label, text.size());
}

}  // namespace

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
  held->label = expression;
  return LinearRegex(std::move(held));
}

bool LinearRegex::matches(std::string_view text) const {
  bool found = false;
  scan(*database_, text, stop_at_first, &found);
  return found;
}

std::optional<LiteralPositions> LiteralPositions::compile(const std::vector<std::string_view>& literals) {
  if (literals.empty()) return std::nullopt;
  // Every byte written as \xHH: no byte of a literal is then read as syntax.
  std::vector<std::string> expressions;
  for (std::string_view literal : literals) {
    if (literal.empty()) return std::nullopt;
    std::string escaped;
    for (char c : literal) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      escaped += hex;
    }
    expressions.push_back(std::move(escaped));
  }
  std::vector<const char*> pointers;
  for (const std::string& e : expressions) pointers.push_back(e.c_str());
  // Without HS_FLAG_UTF8 the engine reads bytes and folds only ASCII letters.
  const std::vector<unsigned> flags(expressions.size(), HS_FLAG_CASELESS);
  std::vector<unsigned> ids(expressions.size());
  std::vector<size_t> lengths;
  for (size_t i = 0; i < literals.size(); ++i) {
    ids[i] = static_cast<unsigned>(i);
    lengths.push_back(literals[i].size());
  }
  hs_database_t* database = nullptr;
  hs_compile_error_t* error = nullptr;
  if (hs_compile_multi(pointers.data(), flags.data(), ids.data(), static_cast<unsigned>(pointers.size()),
                       HS_MODE_BLOCK, nullptr, &database, &error) != HS_SUCCESS) {
    hs_free_compile_error(error);
    return std::nullopt;
  }
  auto held = std::make_shared<LinearRegex::Database>();
  held->database = database;
  held->label = "literals: ";
  for (std::string_view literal : literals) held->label.append(literal).append("|");
  held->label.pop_back();
  return LiteralPositions(std::move(held), std::move(lengths));
}

namespace {

struct StartsFound {
  const std::vector<size_t>* lengths;
  std::vector<size_t> starts;
};

int record_start(unsigned id, unsigned long long, unsigned long long to, unsigned, void* context) {
  auto* found = static_cast<StartsFound*>(context);
  found->starts.push_back(static_cast<size_t>(to) - (*found->lengths)[id]);
  return 0;
}

}  // namespace

std::vector<size_t> LiteralPositions::starts(std::string_view text) const {
  StartsFound found{&lengths_, {}};
  scan(*database_, text, record_start, &found);
  // The engine reports by end; starts of literals of one length come out in order.
  if (!std::is_sorted(found.starts.begin(), found.starts.end()))
    std::sort(found.starts.begin(), found.starts.end());
  found.starts.erase(std::unique(found.starts.begin(), found.starts.end()), found.starts.end());
  return std::move(found.starts);
}

namespace {

int record_hit(unsigned id, unsigned long long, unsigned long long to, unsigned, void* hits) {
  static_cast<std::vector<LiteralPositions::Hit>*>(hits)->push_back(
      LiteralPositions::Hit{static_cast<uint32_t>(to), static_cast<uint32_t>(id)});
  return 0;
}

}  // namespace

std::vector<LiteralPositions::Hit> LiteralPositions::hits(std::string_view text) const {
  std::vector<Hit> found;
  scan(*database_, text, record_hit, &found);
  return found;
}

bool ends_only_dollar_sensitive(std::string_view pattern) {
  return pattern.find('$') != std::string_view::npos || pattern.find("\\Z") != std::string_view::npos;
}

}  // namespace fenx
