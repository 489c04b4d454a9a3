#pragma once
// The named regular expressions that the stage-A detectors share, and the
// table of code-language patterns. Each is compiled on first use, once per
// process, and shared by every caller; callers never compile patterns.
#include <array>
#include <string_view>
#include <vector>

#include "stage_a/pattern_gates.h"
#include "util/regex_engine.h"

namespace fenx {

enum class PatternName {
  URL_WHOLE,
  URL_WEB,
  URL_ANY_SCHEME,
  EMAIL_WHOLE,
  EMAIL_ANY,
  PHONE_WHOLE,
  PHONE_ANY,
  DATE_WHOLE,
  HEX_COLOR,
  UUID,
  VERSION,
  GEO_PAIR,
  ETH_ADDRESS,
  BTC_ADDRESS,
  MAC_ADDRESS,
  VIN,
  CARD_WHOLE,
  CARD_CANDIDATE,
  IBAN_CANDIDATE,
  IBAN_SHAPE,
  UPS_TRACKING,
  USPS_TRACKING,
  TRACKING_CONTEXT,
  OTP_BARE,
  OTP_CONTEXT,
  ASSIGNED_SECRET,
  TOKEN_SHAPE,
  WINDOWS_PATH,
  UNIX_PATH,
  MD_HEADING,
  MD_LINK,
  MD_BULLET,
  CHECKBOX_LINE,
  TODO_LINE,
  CODE_KEYWORD,
  LINE_END_PUNCT,
  CODE_OPERATOR,
  YAML_KEY_LINE,
  YAML_PROSE_LINE,
  INI_SECTION,
  ISO_TIMESTAMP_LINE,
  SYSLOG_TIMESTAMP_LINE,
  LOG_LEVEL,
  STACK_TRACE,
};

// The shared compiled form of a named pattern.
const Regex& named_pattern(PatternName name);
// The pattern's source text (for diagnostics and tests).
std::string_view named_pattern_text(PatternName name);
// What a text must hold for the pattern to match (see pattern_gates.h).
const PatternGate& named_pattern_gate(PatternName name);
// The hand-written scanner that stands for the pattern, or nullptr.
const AsciiScanner* named_pattern_scanner(PatternName name);

// The code-language names in table order; the order breaks ties in the
// language vote.
inline constexpr auto kCodeLanguageNames = std::to_array<std::string_view>(
    {"python", "rust", "javascript", "go", "java", "sql", "shell", "powershell", "cpp"});

struct CodeLanguage {
  std::string_view name;
  std::vector<Regex> patterns;
  std::vector<PatternGate> gates;             // one per pattern
  std::vector<const AsciiScanner*> scanners;  // one per pattern, nullptr for none
};

// One row per name of kCodeLanguageNames, in that order, compiled together on
// first use.
const std::vector<CodeLanguage>& CODE_LANGUAGES();

// The rows of the named and code-language patterns, for the census that
// gates are judged by (gated_patterns.h) and for tests.
std::vector<const GatedPattern*> named_gated_patterns();

}  // namespace fenx
