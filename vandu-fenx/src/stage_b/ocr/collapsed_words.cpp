#include "stage_b/ocr/collapsed_words.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace fenx {

namespace {

// Run-togethers one word may hold: more would let a different word in.
constexpr size_t kMaxRunTogethers = 2;
// Letters narrow enough to vanish into the glyph beside them.
constexpr std::string_view kNarrowLetters = "ilftrj";
// Signs that may stand before or after the letters of a word whose split
// the second reading mends ("lad der!" for "ladder!").
constexpr std::string_view kWordEdgeSigns = ".,;:!?'\"()";
// A recogniser word is mended together with at most its neighbour, and
// stands for at most two of the second reading's words.
constexpr size_t kMaxWordsMended = 2;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool collapses(const std::string& full, std::string_view collapsed, size_t left) {
  if (full == collapsed) return true;
  if (left == 0 || full.size() <= collapsed.size() || full.size() - collapsed.size() > left) return false;
  for (size_t i = 0; i < full.size(); ++i) {
    // A letter of a doubled pair, or a narrow one, dropped.
    const bool doubled = i + 1 < full.size() && full[i] == full[i + 1] && is_ascii_letter(full[i]);
    if (doubled || kNarrowLetters.find(full[i]) != std::string_view::npos) {
      std::string shorter = full;
      shorter.erase(i, 1);
      if (collapses(shorter, collapsed, left - 1)) return true;
    }
    if (full.compare(i, 2, "rn") == 0) {
      if (collapses(full.substr(0, i) + 'm' + full.substr(i + 2), collapsed, left - 1)) return true;
    }
  }
  return false;
}

// A word of letters with signs at most at its edges.
bool is_plain_word(std::string_view word) {
  size_t first = 0, last = word.size();
  while (first < last && kWordEdgeSigns.find(word[first]) != std::string_view::npos) ++first;
  while (last > first && kWordEdgeSigns.find(word[last - 1]) != std::string_view::npos) --last;
  if (first == last) return false;
  return std::all_of(word.begin() + static_cast<std::ptrdiff_t>(first),
                     word.begin() + static_cast<std::ptrdiff_t>(last), is_ascii_letter);
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::string joined(const std::vector<std::string>& words, size_t from, size_t count) {
  std::string text;
  for (size_t k = 0; k < count; ++k) text += words[from + k];
  return text;
}

// Whether the second reading's words [j, j + b) stand for the recogniser's
// words [i, i + a): their letters run together into the recogniser's, or
// they are the same letters split elsewhere between plain words.
bool mends(const std::vector<std::string>& line, size_t i, size_t a, const std::vector<std::string>& second,
           size_t j, size_t b) {
  const std::string read = joined(line, i, a), other = joined(second, j, b);
  if (read == other) {
    if (a == b && (a == 1 || line[i] == second[j])) return false;
    for (size_t k = 0; k < a; ++k)
      if (!is_plain_word(line[i + k])) return false;
    for (size_t k = 0; k < b; ++k)
      if (!is_plain_word(second[j + k])) return false;
    return true;
  }
  return runs_together_into(other, read);
}

}  // namespace

bool runs_together_into(std::string_view full, std::string_view collapsed) {
  return full != collapsed && collapses(std::string(full), collapsed, kMaxRunTogethers);
}

bool may_hold_run_together(std::string_view line) {
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (is_ascii_letter(line[i]) && is_ascii_letter(line[i + 1])) return true;
  return false;
}

namespace {

// The runs of ASCII letters of a word, in lower case.
std::vector<std::string> letter_runs(std::string_view word) {
  std::vector<std::string> runs;
  for (size_t i = 0; i < word.size();) {
    if (!is_ascii_letter(word[i])) {
      ++i;
      continue;
    }
    std::string& run = runs.emplace_back();
    for (; i < word.size() && is_ascii_letter(word[i]); ++i) run.push_back(static_cast<char>(word[i] | 0x20));
  }
  return runs;
}

}  // namespace

bool shows_run_together(std::string_view line, const KnownWord& known) {
  const std::vector<std::string> words = split_words(line);
  for (size_t w = 0; w < words.size(); ++w) {
    for (const std::string& run : letter_runs(words[w]))
      if (run.size() >= 2 && !known(run)) return true;
    // A split between letters: this word ends in one and the next begins with one.
    if (w + 1 < words.size() && is_ascii_letter(words[w].back()) && is_ascii_letter(words[w + 1].front())) {
      const std::vector<std::string> left = letter_runs(words[w]), right = letter_runs(words[w + 1]);
      if (known(left.back() + right.front())) return true;
    }
  }
  return false;
}

std::string restore_collapsed_words(std::string_view line, std::string_view second_reading) {
  const std::vector<std::string> read = split_words(line), other = split_words(second_reading);
  const size_t n = read.size(), m = other.size();
  if (n == 0 || m == 0) return std::string(line);
  // best[i][j]: the most recogniser words from i on that the second
  // reading from j on confirms or mends, in order.
  std::vector<std::vector<size_t>> best(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = n + 1; i-- > 0;)
    for (size_t j = m + 1; j-- > 0;) {
      size_t score = 0;
      if (i < n) score = std::max(score, best[i + 1][j]);
      if (j < m) score = std::max(score, best[i][j + 1]);
      if (i < n && j < m && read[i] == other[j]) score = std::max(score, best[i + 1][j + 1] + 1);
      for (size_t a = 1; a <= kMaxWordsMended && i + a <= n; ++a)
        for (size_t b = 1; b <= kMaxWordsMended && j + b <= m; ++b)
          if (mends(read, i, a, other, j, b)) score = std::max(score, best[i + a][j + b] + a);
      best[i][j] = score;
    }
  // Walks the best alignment, preferring equal words, then mended ones.
  std::vector<std::string> out;
  bool changed = false;
  size_t i = 0, j = 0;
  while (i < n) {
    if (j < m && read[i] == other[j] && best[i][j] == best[i + 1][j + 1] + 1) {
      out.push_back(read[i++]);
      ++j;
      continue;
    }
    bool mended = false;
    for (size_t a = 1; a <= kMaxWordsMended && !mended && i + a <= n; ++a)
      for (size_t b = 1; b <= kMaxWordsMended && !mended && j + b <= m; ++b)
        if (best[i][j] == best[i + a][j + b] + a && mends(read, i, a, other, j, b)) {
          out.insert(out.end(), other.begin() + static_cast<std::ptrdiff_t>(j),
                     other.begin() + static_cast<std::ptrdiff_t>(j + b));
          i += a;
          j += b;
          mended = changed = true;
        }
    if (mended) continue;
    if (j < m && best[i][j] == best[i][j + 1]) {
      ++j;
      continue;
    }
    out.push_back(read[i++]);
  }
  if (!changed) return std::string(line);
  std::string text;
  for (size_t k = 0; k < out.size(); ++k) text += (k ? " " : "") + out[k];
  return text;
}

}  // namespace fenx
