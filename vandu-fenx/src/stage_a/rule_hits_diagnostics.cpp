#include "stage_a/rule_hits_diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The levels a diagnostic names, as compilers write them after the place.
constexpr std::string_view kLevels[] = {"error", "warning", "fatal error", "note", "Error", "Warning"};

// At `at`: a level, then what the compilers write after it: a colon, an
// error code ("error TS2304:", "error C2065:", "error[E0425]:") or " -".
bool level_at(std::string_view line, size_t at) {
  for (std::string_view level : kLevels) {
    if (line.substr(at, level.size()) != level) continue;
    size_t i = at + level.size();
    if (i < line.size() && (line[i] == '[' || line[i] == ' ')) {
      const size_t code = i + 1;
      i = code;
      while (i < line.size() && (is_letter(line[i]) || is_digit(line[i]))) ++i;
      if (i == code) continue;
      if (line[code - 1] == '[') {
        if (i >= line.size() || line[i] != ']') continue;
        ++i;
      }
    }
    if (i < line.size() && line[i] == ':') return true;
  }
  return false;
}

// A file's name or path: no blank, and a dot or a slash in it.
bool is_file_token(std::string_view token) {
  return !token.empty() && token.find_first_of(" \t") == std::string_view::npos &&
         token.find_first_of("./\\") != std::string_view::npos &&
         std::any_of(token.begin(), token.end(), is_letter);
}

// After a file's name: ":12:", ":12:5:" or "(12):", "(12,5):", then one
// blank, or ":12:5 - " as tsc writes it; where the level begins.
size_t level_start_after_place(std::string_view line, size_t at) {
  auto digits_from = [&](size_t i) {
    while (i < line.size() && is_digit(line[i])) ++i;
    return i;
  };
  if (at >= line.size()) return std::string_view::npos;
  if (line[at] == '(') {
    size_t i = digits_from(at + 1);
    if (i == at + 1) return std::string_view::npos;
    if (i < line.size() && line[i] == ',') {
      const size_t column = i + 1;
      i = digits_from(column);
      if (i == column) return std::string_view::npos;
    }
    if (line.substr(i, 3) != "): ") return std::string_view::npos;
    return i + 3;
  }
  if (line[at] != ':') return std::string_view::npos;
  size_t i = digits_from(at + 1);
  if (i == at + 1) return std::string_view::npos;
  if (i < line.size() && line[i] == ':' && i + 1 < line.size() && is_digit(line[i + 1]))
    i = digits_from(i + 1);
  if (line.substr(i, 2) == ": ") return i + 2;
  if (line.substr(i, 3) == " - ") return i + 3;
  return std::string_view::npos;
}

bool is_diagnostic_line(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  // A drive letter's colon belongs to the name ("C:\src\main.c(12): ...").
  const bool drive = start + 2 < line.size() && is_letter(line[start]) && line.substr(start + 1, 2) == ":\\";
  const size_t place = line.find_first_of(":(", drive ? start + 2 : start);
  if (place == std::string_view::npos || !is_file_token(line.substr(start, place - start))) return false;
  const size_t level = level_start_after_place(line, place);
  return level != std::string_view::npos && level_at(line, level);
}

// Rust writes the level first and the place on the line below:
// "error[E0382]: ..." then "  --> src/main.rs:5:20".
bool is_rust_place_line(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (line.substr(i, 4) != "--> ") return false;
  const std::string_view place = line.substr(i + 4);
  const size_t colon = place.find(':');
  return colon != std::string_view::npos && is_file_token(place.substr(0, colon)) &&
         colon + 1 < place.size() && is_digit(place[colon + 1]);
}

// A tool's message line: its name, then the level ("npm ERR! code
// ENOENT", "dpkg: error processing package x", "gpg: WARNING: ...").
// The tool's name, and the level found after it; empty when the line is
// no such line.
std::string_view tool_of_message(std::string_view line) {
  constexpr std::string_view kToolLevels[] = {"err", "error", "warn", "warning", "notice", "info", "fatal"};
  size_t name_end = 0;
  while (name_end < line.size() &&
         (std::islower(static_cast<unsigned char>(line[name_end])) || is_digit(line[name_end]) ||
          line[name_end] == '-' || line[name_end] == '_'))
    ++name_end;
  if (name_end == 0) return {};
  size_t level = name_end;
  if (level < line.size() && line[level] == ':') ++level;
  if (level >= line.size() || line[level] != ' ') return {};
  ++level;
  size_t level_end = level;
  while (level_end < line.size() && is_letter(line[level_end])) ++level_end;
  if (level_end == level || level_end >= line.size() || strchr("!: ", line[level_end]) == nullptr) return {};
  std::string word(line.substr(level, level_end - level));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (std::find(std::begin(kToolLevels), std::end(kToolLevels), word) == std::end(kToolLevels)) return {};
  return line.substr(0, name_end);
}

}  // namespace

bool is_tool_messages(std::string_view t) {
  // Every line of two or more gives the same tool's name and a level.
  std::string_view tool;
  size_t lines = 0;
  for (size_t start = 0; start < t.size();) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    std::string_view line = t.substr(start, feed - start);
    start = feed + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const std::string_view name = tool_of_message(line);
    if (name.empty() || (!tool.empty() && name != tool)) return false;
    tool = name;
    ++lines;
  }
  constexpr size_t kMinLines = 2;
  return lines >= kMinLines;
}

namespace {

// Whether "rror" or "arning" stands in the text ("error", "Error",
// "warning", "Warning"): both hold an "r" before an "r" or an "n", a pair
// found sixteen bytes at a time and rare enough in other text that each
// is then compared in place.
bool holds_error_or_warning(std::string_view t) {
  auto at = [&](size_t i) { return t.substr(i, 4) == "rror" || (i > 0 && t.substr(i - 1, 6) == "arning"); };
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  const __m128i r = _mm_set1_epi8('r');
  const __m128i n = _mm_set1_epi8('n');
  for (; i + kBlock + 1 <= t.size(); i += kBlock) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i + 1));
    const __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(here, r),
                                        _mm_or_si128(_mm_cmpeq_epi8(next, r), _mm_cmpeq_epi8(next, n)));
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(pairs)); bits != 0; bits &= bits - 1) {
      if (at(i + static_cast<size_t>(__builtin_ctz(bits)))) return true;
    }
  }
#endif
  for (; i + 1 < t.size(); ++i) {
    if (t[i] == 'r' && (t[i + 1] == 'r' || t[i + 1] == 'n') && at(i)) return true;
  }
  return false;
}

}  // namespace

bool is_build_report(std::string_view t) {
  // Every report names an error or a warning; most texts hold neither word,
  // and one pass over them costs less than reading each line.
  if (!holds_error_or_warning(t)) return false;
  // Each finding quotes a line or two of the program and marks its place;
  // a text that only quotes one finding among its own lines (a changelog,
  // a mail) is not the report.
  constexpr size_t kLinesPerFinding = 4;
  // A report that opens with its finding is one however long the finding.
  bool rust_level = false;
  bool opens_with_finding = false;
  size_t findings = 0;
  size_t lines = 0;
  size_t start = 0;
  while (start <= t.size()) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    std::string_view line = t.substr(start, feed - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) ++lines;
    if (is_diagnostic_line(line) || (rust_level && is_rust_place_line(line))) {
      ++findings;
      // The first line, or Rust's place line right under it.
      opens_with_finding = opens_with_finding || lines <= 2;
    }
    if (!line.empty() && line[0] != ' ') rust_level = level_at(line, 0);
    if (feed == t.size()) break;
    start = feed + 1;
  }
  return opens_with_finding || (findings > 0 && findings * kLinesPerFinding >= lines);
}

}  // namespace fenx
