#include "stage_a/secrets_cuts.h"

#include <algorithm>
#include <string>

#include "stage_a/text_scan.h"

namespace fenx {

namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool is_token_part(char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; }

// Capitals, small letters and digits, as generated tokens mix them; a word
// or a number is the text going on.
bool reads_as_generated(std::string_view run) {
  bool upper = false;
  bool lower = false;
  bool digit = false;
  for (char c : run) {
    upper = upper || (c >= 'A' && c <= 'Z');
    lower = lower || (c >= 'a' && c <= 'z');
    digit = digit || (c >= '0' && c <= '9');
  }
  return upper && lower && digit;
}

// "Page 1 of 2", "Seite 3 von 12", "Página 2 de 5", "Sida 4": a line that
// a PDF's page footer or header is, alone on its line. Footers of a number
// alone ("- 4 -", "5 / 9") are left out: their literals are in nearly every
// text.
const GatedPattern kPageFooter{
    "(?im)^[ \\t]*(?:page|seite|p\u00e1gina|pagina|strona|sida|side|sivu|"
    "\u0441\u0442\u0440\u0430\u043d\u0438\u0446\u0430)[ \\t]+[0-9]{1,4}(?:[ \\t]*(?:of|von|de|di|z|av|af|/|"
    "\u0438\u0437)[ \\t]*[0-9]{1,4})?[ \\t]*\\r?$",
    {.needs = {"page", "seite", "p\u00e1gina", "pagina", "strona", "sida", "side", "sivu",
               "\u0441\u0442\u0440\u0430\u043d\u0438\u0446\u0430"},
     .within_line = true}};

// The lines between the two pieces: blank lines around the footer.
constexpr size_t kMaxBlankLines = 3;
// The run before the footer and the run after it: a token's pieces, not a
// sentence's last word and the next page's first.
constexpr size_t kMinPiece = 6;

struct Piece {
  size_t start = 0;
  size_t end = 0;
};

// The run of token characters that ends the last non-blank line before
// `line_start`, across at most kMaxBlankLines blank lines; empty if none.
Piece piece_before(std::string_view text, size_t line_start) {
  size_t end = line_start;
  for (size_t blanks = 0; blanks <= kMaxBlankLines && end > 0; ++blanks) {
    --end;  // the line feed
    if (end > 0 && text[end - 1] == '\r') --end;
    size_t start = end;
    while (start > 0 && text[start - 1] != '\n') --start;
    size_t last = end;
    while (last > start && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    if (last == start) {
      end = start;
      continue;
    }
    size_t first = last;
    while (first > start && is_token_part(text[first - 1])) --first;
    return last - first >= kMinPiece ? Piece{first, last} : Piece{};
  }
  return {};
}

// The run that starts the first non-blank line after the line ending at
// `line_end`; empty if none.
Piece piece_after(std::string_view text, size_t line_end) {
  size_t at = line_end;
  for (size_t blanks = 0; blanks <= kMaxBlankLines && at < text.size(); ++blanks) {
    if (text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    size_t first = at;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    if (first < text.size() && text[first] != '\n' && text[first] != '\r') {
      size_t last = first;
      while (last < text.size() && is_token_part(text[last])) ++last;
      if (last - first < kMinPiece || !reads_as_generated(text.substr(first, last - first))) return {};
      return {first, last};
    }
    at = first;
  }
  return {};
}

// The joined line's findings that hold the joint, placed back in the text:
// those found in the line before the footer alone are not new.
void add_joined(const TextScan& scan, const Piece& before_line, const Piece& after_line,
                std::vector<SecretMatch>& found) {
  std::string_view text = scan.text();
  std::string joined(text.substr(before_line.start, before_line.end - before_line.start));
  joined.append(text.substr(after_line.start, after_line.end - after_line.start));
  const size_t cut = before_line.end - before_line.start;
  const TextScan part(joined, scan.fast_paths() ? PatternGates::used : PatternGates::skipped);
  for (const SecretMatch& m : find_secrets(part, false)) {
    if (m.start >= cut || m.end <= cut) continue;
    SecretMatch placed = m;
    placed.start = before_line.start + m.start;
    placed.end = after_line.start + (m.end - cut);
    std::erase_if(found,
                  [&](const SecretMatch& f) { return f.start >= placed.start && f.end <= placed.end; });
    const bool held = std::any_of(found.begin(), found.end(), [&](const SecretMatch& f) {
      return f.start <= placed.start && f.end >= placed.end;
    });
    if (!held) found.push_back(placed);
  }
}

}  // namespace

size_t blank_cut_end(std::string_view text, size_t end) {
  constexpr size_t kMinRest = 6;
  constexpr size_t kMaxRest = 128;
  if (end + 1 >= text.size() || text[end] != ' ' || !is_ascii_alnum(text[end + 1])) return end;
  size_t rest = end + 1;
  while (rest < text.size() && rest - end <= kMaxRest && is_token_part(text[rest])) ++rest;
  const bool ends_line = rest == text.size() || text[rest] == '\n' || text[rest] == '\r' ||
                         text[rest] == '"' || text[rest] == '\'';
  if (!ends_line || rest - end - 1 < kMinRest || !reads_as_generated(text.substr(end + 1, rest - end - 1)))
    return end;
  return rest;
}

const GatedPattern& page_footer_gated_pattern() { return kPageFooter; }

const Regex& page_footer_pattern() {
  static const Regex pattern = Regex::compile_builtin(kPageFooter.text);
  return pattern;
}

void add_secrets_across_page_footers(const TextScan& scan, std::vector<SecretMatch>& found) {
  const Regex& pattern = page_footer_pattern();
  static const PatternGate gate = compile_gate(kPageFooter);
  if (!scan.may_match(gate, scan.whole())) return;
  std::string_view text = scan.text();
  std::vector<Span> footers;
  scan.for_each(pattern, gate, scan.whole(), [&](const RegexMatch& m) {
    footers.push_back(m.span());
    return true;
  });
  for (const Span& footer : footers) {
    const Piece before = piece_before(text, static_cast<size_t>(footer.start));
    if (before.start == before.end) continue;
    const Piece after = piece_after(text, static_cast<size_t>(footer.end));
    if (after.start == after.end) continue;
    // The whole line before the footer, so that a key word before the
    // token's first piece is read as well.
    size_t before_line = before.start;
    while (before_line > 0 && text[before_line - 1] != '\n') --before_line;
    add_joined(scan, {before_line, before.end}, after, found);
  }
}

}  // namespace fenx
