#pragma once
// Value kinds: short names for what a text is or contains (url, email, json,
// code, ...), in a fixed order, ending with the programming language the text
// is written in when one language clearly wins. Also the structured-format,
// code-score and Markdown tests that the rule hits share. All pure.
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// The kinds in the order value_kinds can append them.
inline constexpr auto kValueKindNames = std::to_array<std::string_view>(
    {"url",      "email",    "phone",       "ip",   "color",       "json",   "secret",
     "path",     "markdown", "code",        "xml",  "toml",        "ini",    "yaml",
     "csv",      "uuid",     "version",     "date", "geo",         "crypto", "iban",
     "tracking", "otp",      "mac-address", "vin",  "credit-card", "isbn",   "jwt"});

// A structured-data finding. The texts are fixed texts of the program.
struct StructuredFormat {
  std::string_view name;    // json, xml, toml, ini, yaml, csv
  std::string_view reason;  // "format:" + name
  float score = 0.0f;       // 0.9 json, 0.65 xml, 0.6 the others
};

class TextScan;

std::vector<std::string> value_kinds(std::string_view text);
// Whether a one-line text is an atomic value (an address, a date, a code...).
bool is_single_value(std::string_view text);
// Called with a trimmed text.
std::optional<StructuredFormat> structured_format(std::string_view trimmed);
// How code-like a text is, 0 to 4.
unsigned code_score(std::string_view text);
bool is_markdown(std::string_view text);
// Whether a trimmed text is a piece of HTML: markup (it begins with "<",
// ends with ">" and closes an element) whose first element, after comments
// and a document type, is an element of HTML. Such markup is no XML data.
bool is_html_markup(std::string_view trimmed);
// Whether a trimmed text is a server page: markup that opens with a
// processing instruction other than the XML declaration ("<?php", "<?=")
// or a template tag ("<%"). Such markup is code, no XML data.
bool is_server_page(std::string_view trimmed);
// HTML or a server page.
bool is_page_markup(std::string_view trimmed);
// Every line of the text reads as YAML: a key, a list item, a comment, a
// document marker, or the text of a block below its key.
bool reads_as_yaml_throughout(std::string_view trimmed);
// The CSV step of structured_format: at least two lines read as records
// (commas outside double quotes, no code, labels or sentences) with the
// same number of separators; or a table of semicolon-separated cells, or
// a program's export with tabs between cells and field names for a header.
bool is_csv_table(std::string_view trimmed);
// The settings step of structured_format, before YAML: a .env file or Java
// properties, key=value lines without sections (read as INI).
bool is_settings_file(std::string_view trimmed);
// The text is no YAML whatever its key lines: it indents with a tab, has a
// line ending as a statement or rule set does, or is a flat list of
// capitalized labels (a form, a note, mail headers).
bool is_yaml_ruled_out(std::string_view trimmed);
// The winner of the code-language vote, if any. The threshold is 2 when the
// text was judged code, 3 otherwise.
std::optional<std::string_view> code_language(std::string_view trimmed, bool judged_code);

// The same for a prepared text: value kinds and the single-value test of its
// text, the other three of its trimmed text. TextScan keeps the results.
std::vector<std::string> value_kinds(const TextScan& scan);
bool is_single_value(const TextScan& scan);
std::optional<StructuredFormat> structured_format(const TextScan& scan);
unsigned code_score(const TextScan& scan);
bool is_markdown(const TextScan& scan);
std::optional<std::string_view> code_language(const TextScan& scan, bool judged_code);

// The shared tests behind the url, tracking and otp kinds and the rule hits
// of those categories, on a prepared text.
// The whole text is one link (see value_kinds_links.h).
bool is_link(const TextScan& scan);
// What makes a text hold a parcel number, by the strongest evidence.
enum class ParcelEvidence { none, ups, usps, postal_item, carrier, named };
ParcelEvidence parcel_evidence(const TextScan& scan);
// What makes a text give a one-time code: a code named as one (in any of
// many languages, never another thing's code such as a ZIP code), or a
// text of nothing but the code.
enum class CodeEvidence { none, named, bare };
CodeEvidence code_evidence(const TextScan& scan);

// The lines of a text: split at line feeds, a final line feed starting no
// further line, a carriage return before a line feed dropped.
// At most max_lines of them are returned.
std::vector<std::string_view> text_lines(std::string_view text,
                                         size_t max_lines = std::numeric_limits<size_t>::max());
// The number of such lines, at least 1.
size_t line_count(std::string_view text);

}  // namespace fenx
