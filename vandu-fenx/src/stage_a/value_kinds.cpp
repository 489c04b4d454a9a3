#include "stage_a/value_kinds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "stage_a/identifier_shapes.h"
#include "stage_a/json_text.h"
#include "stage_a/patterns.h"
#include "stage_a/personal_data.h"
#include "stage_a/personal_data_checks.h"
#include "stage_a/rule_hits_logs.h"
#include "stage_a/scanned_search.h"
#include "stage_a/secrets.h"
#include "stage_a/text_scan.h"
#include "stage_a/trim.h"
#include "stage_a/validators.h"
#include "stage_a/value_kinds_codes.h"
#include "stage_a/value_kinds_links.h"
#include "stage_a/value_kinds_parcels.h"

namespace fenx {

namespace {

// Whether test(line) holds for some line of text_lines(t), asked line by
// line up to the first for which it does: the tests that read a document's
// every line need no list of them.
template <class Test>
bool any_text_line(std::string_view t, Test&& test) {
  size_t start = 0;
  while (start < t.size()) {
    const size_t feed = t.find('\n', start);
    const size_t stop = feed == std::string_view::npos ? t.size() : feed;
    std::string_view line = t.substr(start, stop - start);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (test(line)) return true;
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return false;
}

constexpr size_t kPhoneMinDigits = 7;
constexpr size_t kPhoneMaxDigits = 15;
constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;
constexpr size_t kCardMinDigits = 13;
constexpr size_t kCardMaxDigits = 19;
constexpr unsigned kCodeKinds = 2;  // code_score from which a text is code
constexpr size_t kCodeVoteThreshold = 2;
constexpr size_t kProseVoteThreshold = 3;
constexpr size_t kCsvLinesExamined = 10;
constexpr size_t kCsvLinesOfTwoFieldsWithWords = 3;
constexpr unsigned kYamlMaxCodeScore = 1;
constexpr size_t kYamlMinKeyLines = 3;
constexpr size_t kMarkdownMinPoints = 2;
constexpr size_t kMarkdownMinBullets = 2;
constexpr size_t kCodeDensityPunctLines = 2;
constexpr std::string_view kCodeFence = "```";

constexpr StructuredFormat kJson{"json", "format:json", 0.9f};
constexpr StructuredFormat kXml{"xml", "format:xml", 0.65f};
constexpr StructuredFormat kToml{"toml", "format:toml", 0.6f};
constexpr StructuredFormat kIni{"ini", "format:ini", 0.6f};
constexpr StructuredFormat kYaml{"yaml", "format:yaml", 0.6f};
constexpr StructuredFormat kCsv{"csv", "format:csv", 0.6f};

// How often a byte occurs, eight bytes at a time: texts run to 100 KB and
// their lines are counted by several tests.
size_t count_byte(std::string_view text, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t wanted = kOnes * static_cast<unsigned char>(byte);
  size_t n = 0;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    uint64_t x = word ^ wanted;  // zero bytes where the byte occurs
    // The high bit of each byte of this is set exactly when that byte of x is zero.
    uint64_t zero = ~(((x & kLow7) + kLow7) | x) & kHigh;
    // One bit per byte at bit 7; gathered into the top byte by the multiplication.
    n += static_cast<size_t>(((zero >> 7) * kOnes) >> 56);
  }
  for (; i < text.size(); ++i) n += text[i] == byte ? 1 : 0;
  return n;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

size_t ascii_digit_count(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

bool has_ascii_letter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::optional<double> parse_decimal(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_geo_pair(const TextScan& scan) {
  std::string_view t = scan.trimmed();
  if (!contains(t, ".")) return false;
  if (!scanned_may_match(scan, PatternName::GEO_PAIR, scan.trimmed_subject())) return false;
  auto m = named_pattern(PatternName::GEO_PAIR).find(scan.trimmed_subject());
  if (!m) return false;
  auto latitude = parse_decimal(m->group(1).value_or(Span{}).of(t));
  auto longitude = parse_decimal(m->group(2).value_or(Span{}).of(t));
  return latitude && longitude && std::fabs(*latitude) <= kMaxLatitude &&
         std::fabs(*longitude) <= kMaxLongitude;
}

// The card detector's test of personal data (personal_data.h) holds too:
// a text is a card number only where it would be found as one.
bool is_credit_card(const TextScan& scan) {
  if (!scan.matches(PatternName::CARD_WHOLE, scan.trimmed_subject())) return false;
  std::string digits = digits_of(scan.trimmed());
  return digits.size() >= kCardMinDigits && digits.size() <= kCardMaxDigits && luhn_valid(digits) &&
         is_card_scheme_number(digits);
}

// The phone-or-ip test: a number that reads as a phone but is a date, an
// address, an ISBN or a payment card's number (a fifteen-digit Amex number
// is as long as the longest phone number) is not a phone; nor is one that
// the phone detector of personal data would not take as a whole (a parcel
// or order number, a size, a lottery draw, a number no numbering plan
// issues).
std::optional<std::string_view> phone_or_ip(const TextScan& scan) {
  std::string_view t = scan.trimmed();
  const RegexSubject& subject = scan.trimmed_subject();
  if (is_ip_address(t)) return "ip";
  // The anchored pattern rejects a long text at once; count digits after it.
  if (!scan.matches(PatternName::PHONE_WHOLE, subject)) return std::nullopt;
  size_t digits = ascii_digit_count(t);
  if (digits < kPhoneMinDigits || digits > kPhoneMaxDigits) return std::nullopt;
  if (scan.matches(PatternName::DATE_WHOLE, subject)) return std::nullopt;
  if (isbn_valid(t) || is_credit_card(scan)) return std::nullopt;
  if (!is_phone_number_at(t, Span{0, t.size()})) return std::nullopt;
  return "phone";
}

// One line read as a CSV record: its separators (commas outside double
// quotes) and whether it can be a record at all. A record's fields are
// values; a line of code or prose that happens to hold commas is not one:
// a list or tuple literal (it opens with a bracket), a call or an
// assignment, a stray quote of a string literal, a label ("Pros: cheap"),
// or a sentence. Reading stops at the first sign that the line is no record
// (the other fields are then partial): a long line of code is not read to
// its end.
struct CsvLine {
  size_t separators = 0;
  bool record = true;
  bool single_words = true;  // no field holds a blank between two words
  bool spaced = true;        // a blank follows every separator, as in writing
  bool tight = true;         // no blank follows a separator, as a program writes
  bool digits = false;       // some ASCII digit outside quotes
  bool capitalized = true;   // every field begins with a capital (or a letter outside ASCII)
};

bool is_word_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr size_t kSentenceMinWords = 4;
constexpr size_t kAlignedColumnBlanks = 2;

CsvLine csv_line(std::string_view line, char separator = ',') {
  CsvLine out;
  std::string_view trimmed = trim_text(line);
  if (!trimmed.empty() && (trimmed.front() == '[' || trimmed.front() == '{' || trimmed.front() == '(')) {
    out.record = false;
    return out;
  }
  // A statement ends with a semicolon; a record does not end with its
  // separator.
  if (separator == ';' && !trimmed.empty() && trimmed.back() == ';') {
    out.record = false;
    return out;
  }
  bool quoted = false;
  bool field_start = true;  // only blanks since the last separator
  size_t words = 0;
  bool in_word = false;
  bool gap_in_field = false;
  size_t blanks = 0;  // blanks right before this byte, inside the field
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (c == '"') {
      // A quote opens a field or closes one (a doubled quote is a quote
      // inside it); anywhere else it belongs to a string literal of code.
      if (quoted && next == '"') {
        ++i;
      } else if (quoted) {
        quoted = false;
      } else if (field_start) {
        quoted = true;
      } else {
        out.record = false;
        return out;
      }
      field_start = false;
      continue;
    }
    if (quoted) continue;
    if (c == separator) {
      ++out.separators;
      if (next != ' ') out.spaced = false;
      if (next == ' ') out.tight = false;
      field_start = true;
      in_word = false;
      gap_in_field = false;
      blanks = 0;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (in_word || blanks > 0) gap_in_field = true;
      in_word = false;
      ++blanks;
      continue;
    }
    // Words set apart by a run of blanks inside a field: columns aligned
    // for the eye (a receipt, a pasted table), where a comma is a decimal
    // comma, not a separator.
    if (gap_in_field && blanks >= kAlignedColumnBlanks) {
      out.record = false;
      return out;
    }
    blanks = 0;
    if (field_start && !((c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80))
      out.capitalized = false;
    if (c >= '0' && c <= '9') out.digits = true;
    if (gap_in_field) out.single_words = false;
    const bool call = c == '(' && i > 0 && is_word_byte(line[i - 1]);
    const bool label = c == ':' && (next == ' ' || next == '\0');
    const bool statement =
        (c == '=' && i > 0 && line[i - 1] == ' ' && (next == ' ' || next == '=' || next == '>')) ||
        (c == ';' && next == '\0');
    if (call || label || statement) {
      out.record = false;
      return out;
    }
    if (!in_word) ++words;
    in_word = true;
    field_start = false;
  }
  const char last = trimmed.empty() ? '\0' : trimmed.back();
  if ((last == '.' || last == '!' || last == '?') && words >= kSentenceMinWords) out.record = false;
  return out;
}

// A table as a program writes it when it leaves trailing empty fields out:
// a header of names (no field holds a blank), two separators or more, and
// records of at least two and at most as many separators as the header,
// none followed by a blank, with numbers in them.
bool is_ragged_table(const std::vector<std::string_view>& lines, const CsvLine& header) {
  constexpr size_t kMinSeparators = 2;
  constexpr size_t kMinLines = 3;
  if (lines.size() < kMinLines || header.separators < kMinSeparators || !header.tight ||
      !header.single_words || header.digits)
    return false;
  bool digits = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const CsvLine read = csv_line(lines[i]);
    if (!read.record || !read.tight || read.separators < kMinSeparators ||
        read.separators > header.separators)
      return false;
    digits = digits || read.digits;
  }
  return digits;
}

// Tables exported where a comma is the decimal mark separate their cells
// with semicolons; there a comma is a part of a value ("-45,90"). Every
// line holds as many semicolons as the first, which holds at least two
// (two clauses of prose hold one), and its first cell is not empty. (Tab
// separated cells are what copying a table from a page or a sheet gives:
// they are left to the text's reading as a whole.)
bool is_semicolon_table(const std::vector<std::string_view>& lines) {
  constexpr char kSeparator = ';';
  constexpr size_t kMinSeparators = 2;
  const CsvLine first = csv_line(lines[0], kSeparator);
  if (!first.record || first.separators < kMinSeparators || trim_text(lines[0]).front() == kSeparator)
    return false;
  // Clauses that a semicolon and a blank join, with no number among them
  // or a phrase in each, are prose, as such lists of commas are.
  bool spaced = first.spaced;
  bool digits = first.digits;
  bool phrases = !first.single_words;
  const bool table = std::all_of(lines.begin() + 1, lines.end(), [&](std::string_view line) {
    const CsvLine read = csv_line(line, kSeparator);
    spaced = spaced && read.spaced;
    digits = digits || read.digits;
    phrases = phrases && !read.single_words;
    return read.record && read.separators == first.separators;
  });
  return table && !(spaced && (!digits || phrases));
}

// A table exported by a program with tabs between its cells: its header
// names the fields as programs name them ("id", "unit_price", "qty"),
// and every line holds as many tabs as the header. (Copied from a page or
// a document, a table's header is written for readers, "Country",
// "Area (km²)", and is read as the page's text.)
bool is_tab_export(const std::vector<std::string_view>& lines) {
  auto is_field_name = [](std::string_view cell) {
    return !cell.empty() && std::all_of(cell.begin(), cell.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    });
  };
  const std::string_view header = trim_text(lines[0]);
  const size_t tabs = static_cast<size_t>(std::count(header.begin(), header.end(), '\t'));
  if (tabs == 0) return false;
  for (size_t start = 0; start <= header.size();) {
    const size_t tab = std::min(header.find('\t', start), header.size());
    if (!is_field_name(header.substr(start, tab - start))) return false;
    start = tab + 1;
  }
  // Tabs at a line's ends are white space around it, as everywhere.
  return std::all_of(lines.begin() + 1, lines.end(), [&](std::string_view line) {
    const std::string_view cells = trim_text(line);
    return static_cast<size_t>(std::count(cells.begin(), cells.end(), '\t')) == tabs;
  });
}

// A table of at least two records with the same number of separators. Two
// lines of two fields are as often two short sentences ("ok, see you then"):
// there every field must be a single word or number.
bool is_csv(std::string_view t) {
  std::vector<std::string_view> lines = text_lines(t, kCsvLinesExamined);
  if (lines.size() < 2) return false;
  if (is_semicolon_table(lines) || is_tab_export(lines)) return true;
  const CsvLine first = csv_line(lines[0]);
  if (!first.record || first.separators == 0) return false;
  const bool smallest_table = first.separators == 1 && lines.size() < kCsvLinesOfTwoFieldsWithWords;
  if (smallest_table && !first.single_words) return false;
  // Every comma followed by a blank, and no digit anywhere, or a phrase of
  // words on every line.
  bool spaced = first.spaced;
  bool digits = first.digits;
  bool phrases = !first.single_words;
  const bool table = std::all_of(lines.begin() + 1, lines.end(), [&](std::string_view line) {
    const CsvLine read = csv_line(line);
    spaced = spaced && read.spaced;
    digits = digits || read.digits;
    phrases = phrases && !read.single_words;
    return read.record && read.separators == first.separators && (!smallest_table || read.single_words);
  });
  if (!table) return is_ragged_table(lines, first);
  // Lines with a comma and a blank after each, and no number in any or a
  // phrase on each, are written lists, verse and dates ("apples, pears,
  // bananas", "Mon, 15 Jan"), unless a header of single words names the
  // columns ("Name, Vorname").
  const bool written = spaced && (!digits || phrases);
  return !written || (first.capitalized && first.single_words && !phrases);
}

// YAML indents with blanks only, and its lines do not end as statements and
// rule sets do: a line that begins with a tab (a makefile's recipe), one
// that ends with ";" or "{", or a lone "}" (style sheets, code) rules it out.
// A line of white space only is blank, whatever white space it holds.
bool has_non_yaml_line(std::string_view t) {
  return any_text_line(t, [](std::string_view line) {
    std::string_view trimmed = trim_text(line);
    if (trimmed.empty()) return false;
    if (line.front() == '\t') return true;
    return trimmed == "}" || trimmed.ends_with(';') || trimmed.ends_with('{');
  });
}

// A key ("name:", "runs-on:", "/orders:") ends at a colon followed by a
// blank or by the line's end.
bool is_yaml_key_start(std::string_view rest) {
  const size_t colon = rest.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  if (colon + 1 < rest.size() && rest[colon + 1] != ' ') return false;
  // A loop of plain tests: the key is read on every line of a document,
  // and a search for any of four bytes asks each byte of it four times.
  return std::none_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(colon),
                      [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; });
}

// A key whose value is a block of text ("description: >", "run: |-"):
// the lines indented below it are that text.
bool opens_block_scalar(std::string_view rest) {
  while (!rest.empty() && (rest.back() == '-' || rest.back() == '+')) rest.remove_suffix(1);
  return rest.ends_with(": |") || rest.ends_with(": >");
}

}  // namespace

bool reads_as_yaml_throughout(std::string_view t) {
  constexpr size_t kNoBlock = std::numeric_limits<size_t>::max();
  size_t block_indent = kNoBlock;
  // Line by line, to the first that is no YAML.
  for (size_t start = 0; start <= t.size();) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    const std::string_view line = t.substr(start, feed - start);
    start = feed + 1;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) continue;
    std::string_view rest = trim_text(line.substr(indent));
    if (rest.empty() || (block_indent != kNoBlock && indent > block_indent)) continue;
    block_indent = kNoBlock;
    if (rest.front() == '#' || rest == "---" || rest == "..." || rest == "-") continue;
    // A list item holds a scalar or the first key of a mapping.
    const bool item = rest.substr(0, 2) == "- ";
    if (item) rest.remove_prefix(2);
    if (!item && !is_yaml_key_start(rest)) return false;
    if (opens_block_scalar(rest)) block_indent = indent;
  }
  return true;
}

namespace {

// Lines of "Label: value" at the left margin, every label capitalized
// (Name: Jane Doe, Monday: gym, Pasta: 500 g): a form, a note or mail
// headers. YAML documents name their keys in lower case or nest them.
bool is_flat_capitalized_fields(std::string_view t) {
  return !any_text_line(t, [](std::string_view line) {
    if (line.empty()) return false;
    const char first = line.front();
    if (first < 'A' || first > 'Z') return true;
    const size_t colon = line.find(':');
    return colon != std::string_view::npos && line.substr(0, colon).find('_') != std::string_view::npos;
  });
}

// Begins with "<", ends with ">" (trailing white space aside) and closes an
// element somewhere.
bool is_markup(std::string_view t) {
  std::string_view right_trimmed = trim_text(t);
  return !t.empty() && t.front() == '<' && !right_trimmed.empty() && right_trimmed.back() == '>' &&
         contains(t, "</");
}

// The elements of HTML (and of the templates written in it): markup whose
// first element is one of them is a page or a piece of one, code to the
// people who copy it, not a data document.
constexpr std::string_view kHtmlElements[] = {
    "a",     "abbr",   "address", "article", "aside",    "audio",    "b",      "blockquote", "body",
    "br",    "button", "canvas",  "caption", "code",     "col",      "dd",     "details",    "dialog",
    "div",   "dl",     "dt",      "em",      "embed",    "fieldset", "figure", "footer",     "form",
    "h1",    "h2",     "h3",      "h4",      "h5",       "h6",       "head",   "header",     "hr",
    "html",  "i",      "iframe",  "img",     "input",    "label",    "legend", "li",         "link",
    "main",  "mark",   "meta",    "nav",     "noscript", "ol",       "option", "p",          "picture",
    "pre",   "script", "section", "select",  "slot",     "small",    "source", "span",       "strong",
    "style", "sub",    "summary", "sup",     "table",    "tbody",    "td",     "template",   "textarea",
    "tfoot", "th",     "thead",   "title",   "tr",       "u",        "ul",     "video",
};

// HTML closes only its void elements in their start tag (<br/>, <img …/>);
// markup that writes <b/> or <item/> is XML.
constexpr std::string_view kHtmlVoidElements[] = {"area",  "base", "br",   "col",    "embed", "hr", "img",
                                                  "input", "link", "meta", "source", "track", "wbr"};

std::string lower_element_name(std::string_view t, size_t after_open) {
  size_t end = after_open;
  while (end < t.size() && is_word_byte(t[end])) ++end;
  std::string name(t.substr(after_open, end - after_open));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

bool is_html_element(const std::string& name) {
  return std::find(std::begin(kHtmlElements), std::end(kHtmlElements), name) != std::end(kHtmlElements);
}

// Some start tag of the markup names an HTML element of two letters or more.
bool holds_longer_html_element(std::string_view t) {
  for (size_t open = t.find('<'); open != std::string_view::npos; open = t.find('<', open + 1)) {
    const std::string name = lower_element_name(t, open + 1);
    if (name.size() > 1 && is_html_element(name)) return true;
  }
  return false;
}

bool closes_non_void_element_early(std::string_view t) {
  for (size_t at = t.find("/>"); at != std::string_view::npos; at = t.find("/>", at + 2)) {
    const size_t open = t.rfind('<', at);
    if (open == std::string_view::npos) continue;
    const std::string name = lower_element_name(t, open + 1);
    if (std::find(std::begin(kHtmlVoidElements), std::end(kHtmlVoidElements), name) ==
        std::end(kHtmlVoidElements))
      return true;
  }
  return false;
}

}  // namespace

bool is_page_markup(std::string_view t) { return is_html_markup(t) || is_server_page(t); }

bool is_server_page(std::string_view t) {
  // "<?php", "<?=", "<%": a processing instruction that is not the XML
  // declaration, or a server template's tag, opens a page's code.
  if (!is_markup(t)) return false;
  if (t.substr(0, 2) == "<%") return true;
  if (t.substr(0, 2) != "<?") return false;
  const std::string name = lower_element_name(t, 2);
  return name != "xml";
}

bool is_html_markup(std::string_view t) {
  if (!is_markup(t)) return false;
  size_t at = 0;
  // Comments and a document type before the first element.
  while (true) {
    if (t.substr(at, 4) == "<!--") {
      const size_t end = t.find("-->", at);
      if (end == std::string_view::npos) return false;
      at = t.find_first_not_of(" \t\r\n", end + 3);
    } else if (t.substr(at, 2) == "<!") {
      const size_t end = t.find('>', at);
      if (end == std::string_view::npos) return false;
      at = t.find_first_not_of(" \t\r\n", end + 1);
    } else {
      break;
    }
    if (at == std::string_view::npos) return false;
  }
  if (t.substr(at, 1) != "<") return false;
  const std::string name = lower_element_name(t, at + 1);
  if (!is_html_element(name) || closes_non_void_element_early(t)) return false;
  // One letter (<a>, <b>, <i>, <p>) names elements of any markup: such an
  // element is HTML only with attributes or beside an element whose longer
  // name is HTML's own.
  if (name.size() > 1) return true;
  const size_t after_name = at + 1 + name.size();
  const bool attributes = after_name + 1 < t.size() && (t[after_name] == ' ' || t[after_name] == '\n') &&
                          ((t[after_name + 1] >= 'a' && t[after_name + 1] <= 'z') ||
                           (t[after_name + 1] >= 'A' && t[after_name + 1] <= 'Z'));
  return attributes || holds_longer_html_element(t);
}

namespace {

// Whether some line begins with four blanks or a tab and holds something
// after them: a line of white space only (an editor's indent left on an
// empty line) is a blank line, not an indented one.
bool has_indented_line(std::string_view t) {
  auto indented_at = [&](size_t i) {
    if (t.substr(i, 4) != "    " && t.substr(i, 1) != "\t") return false;
    size_t j = i;
    while (j < t.size() && (t[j] == ' ' || t[j] == '\t' || t[j] == '\r')) ++j;
    return j < t.size() && t[j] != '\n';
  };
  if (indented_at(0)) return true;
  size_t feed = 0;
#ifdef __SSE2__
  // Most lines are short: look for a line feed followed by a blank or a
  // tab sixteen bytes at a time rather than from line feed to line feed.
  constexpr size_t kBlock = 16;
  const __m128i line_feeds = _mm_set1_epi8('\n');
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i tabs = _mm_set1_epi8('\t');
  for (; feed + kBlock < t.size(); feed += kBlock) {
    const char* at = t.data() + feed;
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, line_feeds)));
    if (feeds == 0) continue;
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    __m128i indent = _mm_or_si128(_mm_cmpeq_epi8(next, blanks), _mm_cmpeq_epi8(next, tabs));
    for (unsigned hits = feeds & static_cast<unsigned>(_mm_movemask_epi8(indent)); hits != 0;
         hits &= hits - 1) {
      if (indented_at(feed + static_cast<size_t>(__builtin_ctz(hits)) + 1)) return true;
    }
  }
#endif
  for (feed = t.find('\n', feed); feed != std::string_view::npos; feed = t.find('\n', feed + 1)) {
    // A final line feed starts no further line.
    if (feed + 1 < t.size() && indented_at(feed + 1)) return true;
  }
  return false;
}

// A file of settings without sections: a .env file's "APP_ENV=production"
// lines, or Java properties' "java.util.logging.FileHandler.count = 1",
// with comments after "#" or "!". Every other line sets a key: all keys are
// an environment's (capitals, no blank around the sign), or most are
// dotted names. A program's assignments call functions, end with
// semicolons, or set members of its own object ("self.name = name").
bool is_settings_lines(std::string_view t) {
  constexpr size_t kLinesExamined = 20;
  constexpr size_t kMinSettings = 2;
  // The first line sets a key or is a comment: most texts end here.
  const std::string_view first_line = t.substr(0, std::min(t.find('\n'), t.size()));
  if (first_line.find('=') == std::string_view::npos && first_line.front() != '#' &&
      first_line.front() != '!')
    return false;
  size_t settings = 0;
  size_t environment = 0;
  size_t dotted = 0;
  for (std::string_view line : text_lines(t, kLinesExamined)) {
    const std::string_view trimmed = trim_text(line);
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == '!') continue;
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos || equals == 0 || trimmed.back() == ';') return false;
    const std::string_view key = trim_text(trimmed.substr(0, equals));
    const std::string_view value = trimmed.substr(equals + 1);
    const bool key_chars = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
      return is_word_byte(c) || c == '.' || c == '-';
    });
    if (!key_chars || key.starts_with("self.") || key.starts_with("this.")) return false;
    for (size_t open = value.find('('); open != std::string_view::npos; open = value.find('(', open + 1))
      if (open > 0 && is_word_byte(value[open - 1])) return false;
    ++settings;
    const bool capitals = std::none_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
                          std::any_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (capitals && key.size() == equals && !value.starts_with(" ")) ++environment;
    if (key.find('.') != std::string_view::npos) ++dotted;
  }
  return settings >= kMinSettings && (environment == settings || 2 * dotted >= settings);
}

unsigned code_score_of(const TextScan& scan) {
  const RegexSubject& t = scan.trimmed_subject();
  unsigned score = 0;
  if (scanned_matches(scan, PatternName::CODE_KEYWORD, t)) ++score;
  if (scanned_count(scan, PatternName::LINE_END_PUNCT, t, kCodeDensityPunctLines) >= kCodeDensityPunctLines)
    ++score;
  if (scan.matches(PatternName::CODE_OPERATOR, t)) ++score;
  if (has_indented_line(t.text())) ++score;
  return score;
}

bool is_markdown_of(const TextScan& scan) {
  const RegexSubject& t = scan.trimmed_subject();
  bool fenced = contains(t.text(), kCodeFence);
  if (!contains(t.text(), "\n") && !fenced) return false;
  size_t points = 0;
  if (scan.matches(PatternName::MD_HEADING, t)) ++points;
  if (fenced) ++points;
  if (scan.matches(PatternName::MD_LINK, t)) ++points;
  if (scanned_count(scan, PatternName::MD_BULLET, t, kMarkdownMinBullets) >= kMarkdownMinBullets) ++points;
  return points >= kMarkdownMinPoints;
}

std::optional<StructuredFormat> structured_format_of(const TextScan& scan) {
  std::string_view t = scan.trimmed();
  const RegexSubject& subject = scan.trimmed_subject();
  if (t.empty()) return std::nullopt;
  if (is_json_text(t) || is_json_lines(scan.json_records())) return kJson;

  if (is_markup(t) && !is_page_markup(t)) return kXml;

  // The key-line count is the costly part of the INI and YAML tests, so
  // each test first settles what it can without it (or with only as many
  // key lines as it still needs). The code score is wanted for the value
  // kinds in any case.
  if (scanned_matches(scan, PatternName::INI_SECTION, subject)) {
    constexpr size_t kMinAssignments = 2;
    size_t equals = static_cast<size_t>(std::count(t.begin(), t.end(), '='));
    if (equals >= kMinAssignments ||
        equals + scanned_count(scan, PatternName::YAML_KEY_LINE, subject, kMinAssignments - equals) >=
            kMinAssignments) {
      bool toml = contains(t, "= \"") || contains(t, "[dependencies]") || contains(t, "[package]");
      return toml ? kToml : kIni;
    }
  }

  if (is_settings_lines(t)) return kIni;

  if (scan.code_score() <= kYamlMaxCodeScore || reads_as_yaml_throughout(t)) {
    size_t key_lines = scanned_count(scan, PatternName::YAML_KEY_LINE, subject);
    if (key_lines >= kYamlMinKeyLines && 2 * key_lines >= line_count(t) &&
        2 * scanned_count(scan, PatternName::YAML_PROSE_LINE, subject) < key_lines && !is_yaml_ruled_out(t)) {
      return kYaml;
    }
  }
  if (is_csv(t)) return kCsv;
  return std::nullopt;
}

}  // namespace

bool is_csv_table(std::string_view trimmed) { return is_csv(trimmed); }

bool is_settings_file(std::string_view trimmed) { return !trimmed.empty() && is_settings_lines(trimmed); }

bool is_yaml_ruled_out(std::string_view trimmed) {
  return has_non_yaml_line(trimmed) || is_flat_capitalized_fields(trimmed);
}

std::vector<std::string_view> text_lines(std::string_view text, size_t max_lines) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size() && lines.size() < max_lines) {
    size_t feed = text.find('\n', start);
    size_t stop = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(start, stop - start);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

size_t line_count(std::string_view text) {
  size_t feeds = count_byte(text, '\n');
  size_t lines = feeds + (text.empty() || text.back() == '\n' ? 0 : 1);
  return std::max<size_t>(lines, 1);
}

unsigned code_score(std::string_view text) {
  return TextScan(text, PatternGates::used, Trimming::as_given).code_score();
}
unsigned code_score(const TextScan& scan) { return code_score_of(scan); }

bool is_markdown(std::string_view text) {
  return TextScan(text, PatternGates::used, Trimming::as_given).markdown();
}
bool is_markdown(const TextScan& scan) { return is_markdown_of(scan); }

std::optional<StructuredFormat> structured_format(std::string_view t) {
  return TextScan(t, PatternGates::used, Trimming::as_given).structured();
}
std::optional<StructuredFormat> structured_format(const TextScan& scan) { return structured_format_of(scan); }

std::optional<std::string_view> code_language(std::string_view t, bool judged_code) {
  return code_language(TextScan(t, PatternGates::used, Trimming::as_given), judged_code);
}

std::optional<std::string_view> code_language(const TextScan& scan, bool judged_code) {
  // The vote sorts the scores stably, highest first, and takes the first
  // language when it scores strictly more than the second: that is, when
  // exactly one language has the highest score, and it is the first of
  // them in table order anyway.
  //
  // A language scores at most as many patterns as the census leaves open.
  // One that cannot reach the threshold can neither win nor tie with a
  // winner, so only the others are scored; most texts are left with none.
  const std::vector<CodeLanguage>& languages = CODE_LANGUAGES();
  const RegexSubject& subject = scan.trimmed_subject();
  const size_t threshold = judged_code ? kCodeVoteThreshold : kProseVoteThreshold;
  std::optional<std::string_view> leader;
  size_t best = 0;
  size_t leaders = 0;
  for (const CodeLanguage& language : languages) {
    size_t bound = 0;
    for (const PatternGate& gate : language.gates) bound += scan.may_match_by_census(gate, subject) ? 1 : 0;
    if (bound < threshold) continue;
    size_t score = 0;
    for (size_t i = 0; i < language.patterns.size(); ++i) {
      if (scanned_matches(scan, language.patterns[i], language.gates[i], language.scanners[i], subject))
        ++score;
    }
    if (leaders == 0 || score > best) {
      best = score;
      leader = language.name;
      leaders = 1;
    } else if (score == best) {
      ++leaders;
    }
  }
  if (leaders == 1 && best >= threshold) return leader;
  return std::nullopt;
}

bool is_link(const TextScan& scan) {
  return scanned_matches(scan, PatternName::URL_WHOLE, scan.trimmed_subject()) ||
         is_link_text(scan.trimmed());
}

ParcelEvidence parcel_evidence(const TextScan& scan) {
  const RegexSubject& t = scan.trimmed_subject();
  if (scan.matches(PatternName::UPS_TRACKING, t)) return ParcelEvidence::ups;
  static const PatternGate digit_stretch_gate =
      compile_gate(GatedPattern{"", {.required = Shape::phone_digits}});
  const ParcelNumbers numbers = find_parcel_numbers(t.text(), scan.may_match(digit_stretch_gate, t));
  if (numbers.grouped_ups) return ParcelEvidence::ups;
  if (scan.matches(PatternName::USPS_TRACKING, t)) return ParcelEvidence::usps;
  if (numbers.postal_item) return ParcelEvidence::postal_item;
  if (numbers.carrier) return ParcelEvidence::carrier;
  if (numbers.named || scan.matches(PatternName::TRACKING_CONTEXT, t)) return ParcelEvidence::named;
  return ParcelEvidence::none;
}

namespace {

// A match of the English code pattern that names a one-time code: one
// that starts with the word "code" (or "otp", "passcode") names another
// thing's code when a word before or after qualifies it ("ZIP code: 94103").
bool names_one_time_code_in_english(const TextScan& scan) {
  const RegexSubject& t = scan.trimmed_subject();
  const std::string_view text = t.text();
  bool found = false;
  scan.for_each(PatternName::OTP_CONTEXT, t, [&](const RegexMatch& m) {
    size_t word_end = m.start();
    while (word_end < m.end() && ((text[word_end] >= 'A' && text[word_end] <= 'Z') ||
                                  (text[word_end] >= 'a' && text[word_end] <= 'z')))
      ++word_end;
    found = !names_other_code(text, m.start(), word_end);
    return !found;
  });
  return found;
}

}  // namespace

CodeEvidence code_evidence(const TextScan& scan) {
  const RegexSubject& t = scan.trimmed_subject();
  if (names_one_time_code_in_english(scan) || is_one_time_code_message(t.text())) return CodeEvidence::named;
  if (scan.matches(PatternName::OTP_BARE, t)) return CodeEvidence::bare;
  return CodeEvidence::none;
}

std::vector<std::string> value_kinds(std::string_view text) { return TextScan(text).value_kinds(); }

std::vector<std::string> value_kinds(const TextScan& scan) {
  std::vector<std::string> kinds;
  std::string_view t = scan.trimmed();
  const RegexSubject& subject = scan.trimmed_subject();
  if (t.empty()) return kinds;
  auto add = [&](std::string_view kind) { kinds.emplace_back(kind); };
  auto matches = [&](PatternName name) { return scanned_matches(scan, name, subject); };

  bool url = is_link(scan);
  if (url) add("url");
  if (matches(PatternName::EMAIL_WHOLE)) add("email");
  if (auto kind = phone_or_ip(scan)) add(*kind);
  if (matches(PatternName::HEX_COLOR)) add("color");
  // The structured-format test starts with the JSON test, so its answer is
  // json exactly when the JSON test holds.
  const std::optional<StructuredFormat>& format = scan.structured();
  bool json = format && format->name == kJson.name;
  if (json) add("json");
  // Trimming cannot make or break a secret finding (no detector pattern
  // needs the white space around a text), so the text's findings serve.
  if (!scan.secrets().empty()) add("secret");
  if (!url && (matches(PatternName::WINDOWS_PATH) || matches(PatternName::UNIX_PATH))) add("path");
  if (scan.markdown()) add("markdown");
  bool code = !json && scan.code_score() >= kCodeKinds;
  if (code) add("code");
  if (format && !json) add(format->name);
  if (matches(PatternName::UUID)) add("uuid");
  if (matches(PatternName::VERSION)) add("version");
  if (matches(PatternName::DATE_WHOLE)) add("date");
  if (is_geo_pair(scan)) add("geo");
  if (matches(PatternName::ETH_ADDRESS) || matches(PatternName::BTC_ADDRESS) || is_wallet_address(t))
    add("crypto");
  if (iban_valid(t)) add("iban");
  if (parcel_evidence(scan) != ParcelEvidence::none) add("tracking");
  if (code_evidence(scan) != CodeEvidence::none) add("otp");
  if (matches(PatternName::MAC_ADDRESS)) add("mac-address");
  if (matches(PatternName::VIN) && has_ascii_letter(t) && ascii_digit_count(t) > 0) add("vin");
  if (is_credit_card(scan)) add("credit-card");
  if (isbn_valid(t)) add("isbn");
  if (scan.matches(jwt_pattern(), jwt_gate(), subject)) add("jwt");

  if (auto language = code_language(scan, code)) add(*language);
  return kinds;
}

bool is_single_value(std::string_view text) { return is_single_value(TextScan(text)); }

bool is_single_value(const TextScan& scan) {
  static constexpr std::string_view kSingleValueKinds[] = {
      "ip",    "geo",   "otp",   "vin",    "path",    "uuid",     "date",        "iban",       "isbn",
      "email", "phone", "color", "crypto", "version", "tracking", "mac-address", "credit-card"};
  if (contains(scan.text(), "\n")) return false;
  for (const std::string& kind : scan.value_kinds()) {
    if (std::find(std::begin(kSingleValueKinds), std::end(kSingleValueKinds), kind) !=
        std::end(kSingleValueKinds)) {
      return true;
    }
  }
  return false;
}

}  // namespace fenx
