/*
 * Cleans extracted text and judges whether it is worth keeping. tidy_text walks the input line by
 * line, trims trailing Unicode white space with trimmed_end, drops leading blank lines and
 * collapses blank runs. It stops once the output passes the cap or would pass the limit.
 * count_alnum, backed by a PCRE2 pattern compiled once, then decides whether the result is usable.
 * strip_markup works on its own, dropping tags byte by byte and decoding entities with
 * replace_all.
 */
#include "extraction/tidy_text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "extraction/utf8_scan.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Length of `line` once trailing Unicode white space is removed.
size_t trimmed_end(std::string_view line) {
  size_t end = line.size();
  while (end > 0) {
    // Steps back over continuation bytes to the character's lead byte. A character that does not
    // decode to exactly the bytes stepped over ends the trim, so a malformed tail is kept.
    size_t start = end - 1;
    while (start > 0 && (static_cast<uint8_t>(line[start]) & 0xC0) == 0x80) --start;
    char32_t c = 0;
    if (decode_utf8(line, start, c) != end - start || !is_unicode_space(c)) break;
    end = start;
  }
  return end;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  // No match leaves the text as it was and skips the copy.
  if (pos == 0) return;
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

// Letters and digits of any script. The Alphabetic property also covers
// combining vowel signs of Indic scripts, which a category test would miss.
const pcre2_code* alnum_pattern() {
  // Built once by static initialisation. PCRE2_MATCH_INVALID_UTF lets matching run over invalid
  // UTF-8 instead of rejecting the subject.
  static const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> kPattern = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(R"([\p{Alphabetic}\p{Nd}\p{Nl}\p{No}])"),
                      PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (code != nullptr) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>(code, &pcre2_code_free);
  }();
  return kPattern.get();
}

}  // namespace

size_t count_alnum(std::string_view text, size_t limit) {
  const pcre2_code* pattern = alnum_pattern();
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(pattern, nullptr), &pcre2_match_data_free);
  size_t count = 0;
  PCRE2_SIZE start = 0;
  // Each match is one character, and the next search starts at its end. Stopping at `limit` bounds
  // the work on long texts to that many matches.
  while (count < limit && start < text.size()) {
    int rc = pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0,
                         match.get(), nullptr);
    if (rc < 0) break;
    ++count;
    start = pcre2_get_ovector_pointer(match.get())[1];
  }
  return count;
}

std::optional<std::string> tidy_text(std::string_view text) {
  std::string out;
  bool seen_content = false;
  bool previous_blank = false;
  size_t pos = 0;
  // The `<=` also visits the empty remainder after a final line feed, so that remainder passes
  // through the same blank-line rules.
  while (pos <= text.size()) {
    size_t lf = text.find('\n', pos);
    size_t line_end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, line_end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, trimmed_end(line));
    bool blank = trim_unicode_space(line).empty();
    // A blank line survives only after content and not after another blank. Example:
    // "\n\na\n\n\nb" gives "a\n\nb\n".
    bool keep = blank ? seen_content && !previous_blank : true;
    if (!blank) seen_content = true;
    previous_blank = blank;
    if (keep) {
      // Never more than kExtractedTextLimit: out ends in a line feed and is
      // at most kExtractedTextCap + 1 bytes long here.
      const size_t room = kExtractedTextLimit - out.size();
      // The cut backs up to a character boundary. With room 10 and a three-byte character at bytes
      // 9 to 11, 9 bytes are kept. No line feed follows the cut.
      if (line.size() > room) {
        out.append(line.substr(0, utf8_floor(line, room)));
        break;
      }
      out.append(line);
      out.push_back('\n');
      // Measured without the line feed just added.
      if (out.size() - 1 > kExtractedTextCap) break;
    }
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  // This also removes the trailing line feed and a lone blank line left at the end.
  std::string_view trimmed = trim_unicode_space(out);
  // Counting stops at kMinUsableAlnum, so only short texts are scanned in full.
  if (count_alnum(trimmed, kMinUsableAlnum) < kMinUsableAlnum) return std::nullopt;
  return std::string(trimmed);
}

// Tags are found by bytes alone. A ">" inside a quoted attribute ends the tag early, and a "<"
// without a closing ">" drops the rest of the text. Entities are decoded after tags are removed,
// so "&lt;b&gt;" survives as the text "<b>".
std::string strip_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_tag = false;
  for (char c : text) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
    } else if (!in_tag) {
      out.push_back(c);
    }
  }
  // "&amp;" goes first on purpose: an escaped entity such as "&amp;lt;" is
  // decoded twice and ends up as "<".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kEntities = {{
      {"&amp;", "&"},
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&quot;", "\""},
      {"&#39;", "'"},
      {"&nbsp;", " "},
  }};
  // One full pass per entity, in table order.
  for (const auto& [entity, replacement] : kEntities) replace_all(out, entity, replacement);
  return out;
}

}  // namespace fenx
