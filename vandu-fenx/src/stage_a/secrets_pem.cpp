#include "stage_a/secrets_pem.h"

#include <algorithm>
#include <string>

namespace fenx {

namespace {

constexpr std::string_view kBeginWord = "BEGIN";
constexpr std::string_view kEndWord = "END";
// The label of a private key's END line when it differs from the opening
// line's: "PRIVATE KEY" or OpenPGP's "PRIVATE KEY BLOCK", without blanks.
constexpr std::string_view kKeyLabelEnds[] = {"PRIVATEKEY", "PRIVATEKEYBLOCK"};
// Three dashes at least: PDF text extractors drop one of five, SSH2 armour
// writes four and a blank, a word processor makes "––-" of five hyphens.
constexpr size_t kMinArmourDashes = 3;
constexpr size_t kMaxArmourDashes = 5;
constexpr size_t kMaxLabel = 48;
constexpr std::string_view kEscapedLineFeed = "\\n";
constexpr std::string_view kEscapedCarriageReturn = "\\r";
constexpr std::string_view kCutEscapedLineFeed = "\\\nn";
// A line of Base64 words separated by blanks (a key flattened onto one line)
// needs one word this long; shorter words are more likely prose.
constexpr size_t kMinFlattenedWord = 16;

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// Indentation, carriage returns, the quotes and commas of a string literal
// written over several lines.
bool is_line_padding(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '"' || c == '\'' || c == ',';
}

std::string_view trim_padding(std::string_view line) {
  while (true) {
    size_t before = line.size();
    while (!line.empty() && is_line_padding(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_line_padding(line.back())) line.remove_suffix(1);
    if (line.ends_with(kEscapedCarriageReturn)) line.remove_suffix(kEscapedCarriageReturn.size());
    if (line.size() == before) return line;
  }
}

// The bytes of an armour dash at `at`: a hyphen, or the en and em dashes a
// word processor makes of hyphens; 0 for another character.
size_t dash_at(std::string_view text, size_t at) {
  constexpr std::string_view kWideDashes[] = {"\u2013", "\u2014"};
  if (at >= text.size()) return 0;
  if (text[at] == '-') return 1;
  for (std::string_view dash : kWideDashes)
    if (text.substr(at, dash.size()) == dash) return dash.size();
  return 0;
}

// The bytes of an armour dash that ends just before `end`, or 0.
size_t dash_before(std::string_view text, size_t end) {
  for (size_t size : {size_t{1}, size_t{3}}) {
    if (end >= size && dash_at(text, end - size) == size) return size;
  }
  return 0;
}

// A label without its blanks and line breaks, as a PDF's text may break it
// anywhere.
std::string compact_label(std::string_view label) {
  std::string out;
  for (char c : label)
    if (c != ' ' && c != '\n' && c != '\r') out += c;
  return out;
}

// The opening line's label ("RSA PRIVATE KEY", "OpenVPN Static key V1"):
// what stands between "BEGIN" and the closing dashes of the line that ends
// at `header_end`.
std::string begin_label(std::string_view text, size_t header_end) {
  size_t end = header_end;
  while (size_t dash = dash_before(text, end)) end -= dash;
  const size_t from = end > kMaxLabel + kBeginWord.size() ? end - kMaxLabel - kBeginWord.size() : 0;
  const size_t begin = text.substr(from, end - from).rfind(kBeginWord);
  if (begin == std::string_view::npos) return {};
  const size_t label = from + begin + kBeginWord.size();
  return compact_label(text.substr(label, end - label));
}

// An END line's armour on a line: where its dashes start and where the
// label after "END" starts.
struct Armour {
  size_t start = 0;
  size_t label = 0;
};

// The first "END" after at least kMinArmourDashes dashes and at most one
// blank; `found` false when the line holds none.
bool find_end_armour(std::string_view line, Armour& armour) {
  for (size_t word = line.find(kEndWord); word != std::string_view::npos;
       word = line.find(kEndWord, word + 1)) {
    size_t start = word;
    if (start > 0 && line[start - 1] == ' ') --start;
    size_t dashes = 0;
    while (size_t dash = dash_before(line, start)) {
      start -= dash;
      ++dashes;
    }
    if (dashes >= kMinArmourDashes) {
      armour = {start, word + kEndWord.size()};
      return true;
    }
  }
  return false;
}

struct Line {
  size_t start = 0;
  size_t end = 0;   // before the line break
  size_t next = 0;  // after it; 0 when the text ends here
};

Line line_at(std::string_view text, size_t from) {
  // A wrap right before an escaped line feed leaves the escape at the start
  // of the next line: the break it stands for is the one just passed.
  if (from > 0 && text[from - 1] == '\n' && text.substr(from, kEscapedLineFeed.size()) == kEscapedLineFeed)
    from += kEscapedLineFeed.size();
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\n') return {from, i, i + 1};
    if (text[i] == '\\' && text.substr(i, kEscapedLineFeed.size()) == kEscapedLineFeed)
      return {from, i, i + kEscapedLineFeed.size()};
    // An escaped line feed that a wrap cut in two: "\\" ends one line, "n"
    // starts the next.
    if (text[i] == '\\' && text.substr(i, kCutEscapedLineFeed.size()) == kCutEscapedLineFeed)
      return {from, i, i + kCutEscapedLineFeed.size()};
  }
  return {from, text.size(), 0};
}

bool is_base64_run(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), is_base64_char);
}

// Base64 alone, or Base64 words with blanks between them, one of them long.
bool is_body_line(std::string_view line) {
  if (is_base64_run(line)) return true;
  bool long_word = false;
  size_t start = 0;
  while (start < line.size()) {
    size_t blank = line.find(' ', start);
    std::string_view word =
        line.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    if (!word.empty()) {
      if (!is_base64_run(word)) return false;
      long_word = long_word || word.size() >= kMinFlattenedWord;
    }
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return long_word;
}

// "Proc-Type: 4,ENCRYPTED", "DEK-Info: ...": a name, a colon and a blank.
bool is_header_field(std::string_view line) {
  size_t colon = line.find(": ");
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'))) return false;
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// The offset in `line` just past the END line of `armour`, or 0: its label
// (the opening line's, or one that ends in "PRIVATE KEY"), an optional
// blank and the closing dashes.
size_t end_line_close(std::string_view line, const Armour& armour, std::string_view opening_label) {
  size_t i = armour.label;
  while (i < line.size() && i - armour.label <= kMaxLabel &&
         ((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z') ||
          (line[i] >= '0' && line[i] <= '9') || line[i] == ' '))
    ++i;
  const std::string label = compact_label(line.substr(armour.label, i - armour.label));
  const bool named =
      label == opening_label || std::any_of(std::begin(kKeyLabelEnds), std::end(kKeyLabelEnds),
                                            [&](std::string_view end) { return label.ends_with(end); });
  if (!named) return 0;
  size_t dashes = 0;
  while (dashes < kMaxArmourDashes) {
    const size_t dash = dash_at(line, i);
    if (dash == 0) break;
    i += dash;
    ++dashes;
  }
  return dashes >= kMinArmourDashes ? i : 0;
}

// A PDF's text may break the END line: after "END", between the label's
// words, or inside one where a wrap at the page's edge cuts it. `armour` is
// the END line's start on this line; the label's rest and the closing
// dashes stand on the next. The offset just past them, or 0.
size_t split_end_line_close(std::string_view text, std::string_view armour, const Armour& at,
                            const Line& line, std::string_view opening_label) {
  if (line.next == 0) return 0;
  Line next = line_at(text, line.next);
  std::string_view label = trim_padding(text.substr(next.start, next.end - next.start));
  for (std::string_view joint : {std::string_view(" "), std::string_view()}) {
    std::string joined = std::string(armour) + std::string(joint) + std::string(label);
    size_t close = end_line_close(joined, at, opening_label);
    if (close > armour.size() + joint.size())
      return static_cast<size_t>(label.data() - text.data()) + close - armour.size() - joint.size();
  }
  return 0;
}

// A body line that a wrap at the page's edge cuts inside the END line:
// Base64, then the start of the armour ("…Qx7-----EN", "…Qx7---"). The
// length of the Base64 part, or 0.
size_t body_before_cut_end(std::string_view line) {
  constexpr std::string_view kEnd = "END";
  constexpr size_t kMaxDashes = 5;
  constexpr size_t kMinDashesBeforeWord = 4;
  const size_t dash = line.find('-');
  if (dash == std::string_view::npos || dash == 0 || !is_base64_run(line.substr(0, dash))) return 0;
  std::string_view rest = line.substr(dash);
  size_t dashes = 0;
  while (dashes < rest.size() && rest[dashes] == '-') ++dashes;
  if (dashes > kMaxDashes) return 0;
  std::string_view word = rest.substr(dashes);
  if (word.empty()) return dash;
  if (dashes < kMinDashesBeforeWord) return 0;
  const size_t shared = std::min(word.size(), kEnd.size());
  if (word.substr(0, shared) != kEnd.substr(0, shared)) return 0;
  const bool label = std::all_of(word.begin() + static_cast<std::ptrdiff_t>(shared), word.end(),
                                 [](char c) { return (c >= 'A' && c <= 'Z') || c == ' '; });
  return label ? dash : 0;
}

}  // namespace

size_t pem_block_end(std::string_view text, size_t header_end) {
  const std::string opening_label = begin_label(text, header_end);
  size_t end = header_end;
  bool first_line = true;  // the rest of the opening line
  bool body_seen = false;
  bool blank_seen = false;
  size_t from = header_end;
  while (true) {
    Line line = line_at(text, from);
    std::string_view trimmed = trim_padding(text.substr(line.start, line.end - line.start));
    const size_t trimmed_at = static_cast<size_t>(trimmed.data() - text.data());
    if (Armour armour; find_end_armour(trimmed, armour)) {
      const size_t marker = armour.start;
      std::string_view before = trimmed.substr(0, marker);
      size_t close = end_line_close(trimmed, armour, opening_label);
      bool body_before = before.empty() || is_body_line(trim_padding(before));
      if (!body_before) return end;
      if (close != 0) return trimmed_at + close;
      size_t split = split_end_line_close(text, trimmed.substr(marker), Armour{0, armour.label - marker},
                                          line, opening_label);
      if (split != 0) return split;
      // An armour that does not close is no END line: its body is still
      // the key's.
      return before.empty() ? end : trimmed_at + marker;
    }
    if (trimmed.empty()) {
      // Only the opening line's own end, and the blank line before the body
      // (after an encrypted key's header fields, or OpenPGP armour's), may
      // be empty inside a block.
      if (!first_line && body_seen) return end;
      if (!first_line && blank_seen) return end;
      blank_seen = !first_line;
    } else if (is_body_line(trimmed)) {
      body_seen = true;
      end = trimmed_at + trimmed.size();
    } else if (size_t body = body_before_cut_end(trimmed); body != 0) {
      return trimmed_at + body;
    } else if (!body_seen && is_header_field(trimmed)) {
      // A PDF's text joins the armour's first field to the opening line.
      end = trimmed_at + trimmed.size();
    } else {
      return end;
    }
    if (line.next == 0) return end;
    from = line.next;
    first_line = false;
  }
}

size_t putty_key_end(std::string_view text, size_t header_end) {
  constexpr std::string_view kMacField = "Private-MAC: ";
  size_t end = header_end;
  bool first_line = true;
  size_t from = header_end;
  while (true) {
    Line line = line_at(text, from);
    std::string_view trimmed = trim_padding(text.substr(line.start, line.end - line.start));
    const size_t trimmed_at = static_cast<size_t>(trimmed.data() - text.data());
    if (!first_line && trimmed.empty()) return end;
    if (!first_line || !trimmed.empty()) {
      const bool field = is_header_field(trimmed);
      if (!field && !is_base64_run(trimmed) && !first_line) return end;
      end = trimmed_at + trimmed.size();
      if (trimmed.starts_with(kMacField)) return end;
    }
    if (line.next == 0) return end;
    from = line.next;
    first_line = false;
  }
}

}  // namespace fenx
