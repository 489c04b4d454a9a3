#include "util/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fenx {

namespace {

constexpr uint32_t kCompileFlags =
    PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
// The same pattern over bytes, for all-ASCII subjects only.
constexpr uint32_t kAsciiCompileFlags = PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;

// Bounds of one search. They are generous for any realistic text (the
// detectors' patterns run in a few steps per byte) and cut off the
// catastrophic backtracking a hostile text can force on a backtracking engine.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKib = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;
constexpr size_t kInitialPairs = 16;

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (text.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips a \Q...\E literal run that begins at p[i] == '\\'; returns the index of
// the last character of the run.
size_t skip_quoted(std::string_view p, size_t i) {
  size_t end = p.find("\\E", i + 2);
  return end == std::string_view::npos ? p.size() - 1 : end + 1;
}

// The end of a character class that opens at p[i] == '['.
size_t skip_class(std::string_view p, size_t i) {
  size_t j = i + 1;
  if (j < p.size() && p[j] == '^') ++j;
  if (j < p.size() && p[j] == ']') ++j;  // a leading ']' is a literal
  while (j < p.size() && p[j] != ']') {
    if (p[j] == '\\' && j + 1 < p.size()) {
      j = p[j + 1] == 'Q' ? skip_quoted(p, j) + 1 : j + 2;
      continue;
    }
    if (p[j] == '[' && j + 1 < p.size() && (p[j + 1] == ':' || p[j + 1] == '.' || p[j + 1] == '=')) {
      size_t close = p.find(std::string{p[j + 1], ']'}, j + 2);
      j = close == std::string_view::npos ? p.size() : close + 2;
      continue;
    }
    ++j;
  }
  return j;
}

// What a "(?" group opener introduces, judged from the text after "(?".
const char* group_construct_problem(std::string_view rest) {
  if (starts_with_any(rest, {"=", "!", "*", "<=", "<!", "<*"})) return "look-around is not supported";
  if (starts_with_any(rest, {"P="})) return "back-references are not supported";
  if (starts_with_any(rest, {"P>", "&", "R", "+"}) || (!rest.empty() && is_digit(rest[0])) ||
      (rest.size() > 1 && rest[0] == '-' && is_digit(rest[1]))) {
    return "recursion and subroutine calls are not supported";
  }
  if (starts_with_any(rest, {"("})) return "conditional groups are not supported";
  if (starts_with_any(rest, {"C"})) return "callouts are not supported";
  return nullptr;
}

// Checks a pattern written by a user for constructs outside regular
// expressions and for its nesting depth (groups and classes). Returns an
// error text, or an empty text when the pattern may be compiled.
std::string user_pattern_problem(std::string_view p, uint32_t max_nesting) {
  auto too_deep = [&](uint32_t depth) { return max_nesting != 0 && depth > max_nesting; };
  const std::string nesting_error = "pattern nested deeper than " + std::to_string(max_nesting) + " levels";
  uint32_t depth = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size()) break;  // the engine reports the dangling escape
      char e = p[i + 1];
      if (e == 'Q') {
        i = skip_quoted(p, i);
        continue;
      }
      if ((e >= '1' && e <= '9') || e == 'g' || e == 'k') return "back-references are not supported";
      ++i;
      continue;
    }
    if (c == '[') {
      if (too_deep(depth + 1)) return nesting_error;
      i = skip_class(p, i);
      continue;
    }
    if (c == ')') {
      if (depth > 0) --depth;
      continue;
    }
    if (c != '(') continue;
    if (too_deep(++depth)) return nesting_error;
    std::string_view rest = p.substr(i + 1);
    if (!rest.empty() && rest[0] == '*') return "(*VERB) constructs are not supported";
    if (rest.empty() || rest[0] != '?') continue;
    rest.remove_prefix(1);
    if (const char* problem = group_construct_problem(rest)) return problem;
    if (!rest.empty() && rest[0] == '#') {  // a comment runs to the next ')'
      size_t close = p.find(')', i);
      if (close == std::string_view::npos) break;
      --depth;
      i = close;
    }
  }
  return {};
}

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n < 0 ? "unknown regular-expression error " + std::to_string(code)
               : std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// Per-thread matching state: the compiled patterns are shared, the scratch
// they match into is not.
class Scratch {
 public:
  Scratch() {
    context_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKib);
    jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (jit_stack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
  }
  ~Scratch() {
    pcre2_match_data_free(data_);
    pcre2_jit_stack_free(jit_stack_);
    pcre2_match_context_free(context_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  pcre2_match_context* context() { return context_; }
  pcre2_match_data* data(size_t pairs) {
    if (data_ == nullptr || pairs > pairs_) {
      pcre2_match_data_free(data_);
      pairs_ = std::max(pairs, kInitialPairs);
      data_ = pcre2_match_data_create(static_cast<uint32_t>(pairs_), nullptr);
    }
    return data_;
  }

 private:
  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* jit_stack_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  size_t pairs_ = 0;
};

Scratch& thread_scratch() {
  thread_local Scratch scratch;
  return scratch;
}

// Eight bytes at a time: every search asks this of its whole subject.
bool is_ascii(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t any = 0;
  for (; n >= 32; p += 32, n -= 32) {
    uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    any |= w[0] | w[1] | w[2] | w[3];
  }
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    any |= w;
  }
  for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
  return (any & kHighBits) == 0;
}

size_t next_char_boundary(std::string_view text, size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

struct Regex::Code {
  std::string pattern;
  pcre2_code* code = nullptr;
  // Byte-mode twin of an all-ASCII pattern; on an all-ASCII subject it finds
  // exactly what `code` finds, only faster. Null when there is none.
  pcre2_code* ascii_code = nullptr;
  // Whether each has JIT code: those are run by the JIT's own entry point,
  // which skips the checks that pcre2_match repeats on every call.
  bool code_jit = false;
  bool ascii_code_jit = false;
  uint32_t capture_count = 0;
  ~Code() {
    pcre2_code_free(ascii_code);
    pcre2_code_free(code);
  }
};

RegexSubject RegexSubject::of(std::string_view text) { return RegexSubject(text, is_ascii(text)); }

RegexSubject RegexSubject::part(std::string_view inside) const { return RegexSubject(inside, ascii_); }

Result<Regex> Regex::compile(std::string_view pattern, const RegexOptions& options) {
  if (options.forbid_nonregular) {
    std::string problem = user_pattern_problem(pattern, options.max_nesting);
    if (!problem.empty()) return make_error(problem);
  }
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  pcre2_set_bsr(context.get(), PCRE2_BSR_UNICODE);
  if (options.max_nesting != 0) pcre2_set_parens_nest_limit(context.get(), options.max_nesting);

  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                       kCompileFlags, &error, &offset, context.get());
  if (compiled == nullptr) {
    return make_error(engine_message(error) + " at offset " + std::to_string(offset));
  }
  auto code = std::make_shared<Code>();
  code->pattern = std::string(pattern);
  code->code = compiled;
  if (options.max_compiled_bytes != 0) {
    size_t size = 0;
    pcre2_pattern_info(compiled, PCRE2_INFO_SIZE, &size);
    if (size > options.max_compiled_bytes) {
      return make_error("compiled pattern exceeds the size limit of " +
                        std::to_string(options.max_compiled_bytes) + " bytes");
    }
  }
  pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &code->capture_count);
  // Without JIT support the interpreter runs the same pattern, only slower.
  code->code_jit = pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE) == 0;
  if (options.ascii_fast_path && is_ascii(pattern)) {
    code->ascii_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     kAsciiCompileFlags, &error, &offset, context.get());
    if (code->ascii_code != nullptr)
      code->ascii_code_jit = pcre2_jit_compile(code->ascii_code, PCRE2_JIT_COMPLETE) == 0;
  }
  return Regex(std::move(code));
}

const std::string& Regex::pattern() const { return code_->pattern; }
uint32_t Regex::capture_count() const { return code_->capture_count; }

bool Regex::search(const RegexSubject& subject, size_t from, RegexMatch& out, bool with_groups) const {
  // Negative: no match, or a limit was reached, which counts as no match.
  return engine_search(subject, from, out, with_groups) > 0;
}

int Regex::engine_search(const RegexSubject& subject_text, size_t from, RegexMatch& out,
                         bool with_groups) const {
  std::string_view text = subject_text.text();
  if (from > text.size()) return PCRE2_ERROR_BADOFFSET;
  const bool ascii = subject_text.ascii() && code_->ascii_code != nullptr;
  const pcre2_code* code = ascii ? code_->ascii_code : code_->code;
  const bool jit = ascii ? code_->ascii_code_jit : code_->code_jit;
  Scratch& scratch = thread_scratch();
  pcre2_match_data* data = scratch.data(code_->capture_count + 1);
  static constexpr char kEmpty[] = "";
  const char* subject = text.data() != nullptr ? text.data() : kEmpty;
  const auto match = jit ? pcre2_jit_match : pcre2_match;
  int rc = match(code, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), from, 0, data, scratch.context());
  if (rc < 0) return rc;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  out.spans_[0] = Span{ovector[0], std::max(ovector[0], ovector[1])};
  out.present_ = 1;
  if (with_groups) {
    size_t groups = std::min<size_t>(code_->capture_count, RegexMatch::kKeptGroups);
    for (size_t i = 1; i <= groups; ++i) {
      if (ovector[2 * i] == PCRE2_UNSET) continue;
      out.spans_[i] = Span{ovector[2 * i], ovector[2 * i + 1]};
      out.present_ |= 1u << i;
    }
  }
  return 1;
}

std::optional<RegexMatch> Regex::next_match(const RegexSubject& subject, size_t from,
                                            const std::optional<size_t>& last_end, bool with_groups) const {
  std::string_view text = subject.text();
  while (from <= text.size()) {
    RegexMatch m;
    if (!search(subject, from, m, with_groups)) return std::nullopt;
    if (!(m.span().empty() && last_end && m.end() == *last_end)) return m;
    if (from >= text.size()) return std::nullopt;
    from = next_char_boundary(text, from);
  }
  return std::nullopt;
}

bool Regex::is_match(std::string_view text) const { return is_match(RegexSubject::of(text)); }

bool Regex::is_match(const RegexSubject& subject) const {
  RegexMatch m;
  return search(subject, 0, m, false);
}

bool Regex::is_match_within(std::string_view text, uint32_t match_limit) const {
  pcre2_match_context* context = thread_scratch().context();
  pcre2_set_match_limit(context, match_limit);
  RegexMatch m;
  bool found = search(RegexSubject::of(text), 0, m, false);
  pcre2_set_match_limit(context, kMatchLimit);
  return found;
}

SearchOutcome Regex::search_within(std::string_view text, uint32_t match_limit) const {
  pcre2_match_context* context = thread_scratch().context();
  pcre2_set_match_limit(context, match_limit);
  RegexMatch m;
  const int rc = engine_search(RegexSubject::of(text), 0, m, false);
  pcre2_set_match_limit(context, kMatchLimit);
  if (rc > 0) return SearchOutcome::match;
  return rc == PCRE2_ERROR_NOMATCH ? SearchOutcome::no_match : SearchOutcome::gave_up;
}

std::optional<RegexMatch> Regex::find(std::string_view text, size_t from) const {
  return find(RegexSubject::of(text), from);
}

std::optional<RegexMatch> Regex::find(const RegexSubject& subject, size_t from) const {
  RegexMatch m;
  if (!search(subject, from, m, true)) return std::nullopt;
  return m;
}

std::vector<RegexMatch> Regex::find_all(std::string_view text) const {
  std::vector<RegexMatch> all;
  for_each(text, [&](const RegexMatch& m) {
    all.push_back(m);
    return true;
  });
  return all;
}

size_t Regex::count(std::string_view text) const { return count(RegexSubject::of(text)); }

size_t Regex::count(const RegexSubject& subject) const {
  return count_up_to(subject, std::numeric_limits<size_t>::max());
}

size_t Regex::count_up_to(const RegexSubject& subject, size_t cap) const {
  size_t n = 0;
  size_t from = 0;
  std::optional<size_t> last_end;
  while (n < cap) {
    auto m = next_match(subject, from, last_end, false);
    if (!m) break;
    ++n;
    last_end = m->end();
    from = m->end();
  }
  return n;
}

const Regex& SharedRegex::get() const {
  std::call_once(once_, [this] {
    auto compiled = Regex::compile(pattern_);
    if (!compiled) {
      std::fprintf(stderr, "internal error: built-in pattern %s does not compile: %s\n", pattern_,
                   compiled.error().c_str());
      std::abort();
    }
    regex_.emplace(std::move(compiled).value());
  });
  return *regex_;
}

}  // namespace fenx
