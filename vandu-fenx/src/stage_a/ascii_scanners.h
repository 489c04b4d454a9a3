#pragma once
// Hand-written searches that stand in for some stage-A patterns on all-ASCII
// texts. The line-oriented patterns (a punctuation mark ending a line, a key
// line, a checkbox line, a section header) and a few code-language patterns
// have no literal start, so the engine tries them at nearly every position of
// a long text; a scanner walks the text once instead.
//
// The row of the pattern a scanner stands for points to it. A scanner gives
// exactly the pattern's answer on any all-ASCII text: whether
// it matches, and where written, the number of successive non-overlapping
// matches up to a cap. In ASCII the pattern's classes are the ASCII ones:
// \s is tab, line feed, vertical tab, form feed, carriage return and blank;
// \w is letters, digits and the underscore; \b sits between a \w byte and a
// byte that is not (or an end of the text); caseless means ASCII case.
// Under (?m) `^` holds at the start and after every line feed, `$` before
// every line feed and at the very end; a carriage return is no line end.
//
// A scanner also takes the narrowed form of a text that is not all ASCII
// (see util/narrow_text.h), whose bytes above ASCII each stand for one
// character of a class: \d and \w for a digit, \w for another word
// character, \s for white space. The ASCII classes of the pattern hold none
// of them; its \d, \w and \s hold those of their class. A caseless scanner
// (one whose pattern compares letters without case) does not serve a
// narrowed text with a character that folds onto an ASCII letter.
//
// The pattern stays the definition and the only search on any other text.
//
// The engine gives up a search after a fixed amount of backtracking and then
// reports no match, which only texts of several megabytes come near. The
// scanners serve texts up to kMaxScannedBytes, where the two always agree;
// on longer ones the engine's answer, cut-off included, stands.
#include <cstddef>
#include <optional>
#include <string_view>

#include "util/narrow_text.h"
#include "util/regex_engine.h"

namespace fenx {

inline constexpr size_t kMaxScannedBytes = size_t{1} << 20;

struct AsciiScanner {
  bool (*is_match)(std::string_view ascii_text);
  // nullptr where only the yes-or-no answer is needed.
  size_t (*count_up_to)(std::string_view ascii_text, size_t cap);
};

// The scanners, each named for the pattern it stands for; the pattern's row
// (patterns.cpp) points to it.
extern const AsciiScanner kLineEndPunctScanner;     // LINE_END_PUNCT
extern const AsciiScanner kKeyLineScanner;          // YAML_KEY_LINE
extern const AsciiScanner kProseKeyLineScanner;     // YAML_PROSE_LINE
extern const AsciiScanner kCheckboxLineScanner;     // CHECKBOX_LINE
extern const AsciiScanner kIniSectionScanner;       // INI_SECTION
extern const AsciiScanner kBulletLineScanner;       // MD_BULLET
extern const AsciiScanner kTodoLineScanner;         // TODO_LINE
extern const AsciiScanner kIsoStampLineScanner;     // ISO_TIMESTAMP_LINE
extern const AsciiScanner kSyslogStampLineScanner;  // SYSLOG_TIMESTAMP_LINE
extern const AsciiScanner kCodeKeywordScanner;      // CODE_KEYWORD
extern const AsciiScanner kSqlJoinScanner;          // the SQL join of the code-language table
extern const AsciiScanner kVersionScanner;          // VERSION
extern const AsciiScanner kGeoPairScanner;          // GEO_PAIR
extern const AsciiScanner kWindowsPathScanner;      // WINDOWS_PATH
extern const AsciiScanner kUnixPathScanner;         // UNIX_PATH
extern const AsciiScanner kEmailWordScanner;        // EMAIL_ANY (email_scanner.h)

// The addresses of any scheme, for the searches that need each match: the
// leftmost match of this pattern that starts at or after `from` in an
// all-ASCII text.
inline constexpr std::string_view kAnySchemeAddressPattern = R"((?i)\b[a-z][a-z0-9+.-]*://\S+)";
std::optional<Span> next_any_scheme_address(std::string_view ascii_text, size_t from);

}  // namespace fenx
