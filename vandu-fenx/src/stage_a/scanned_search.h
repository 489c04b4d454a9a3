#pragma once
// The searches of a TextScan, answered by a hand-written scanner (see
// ascii_scanners.h) where one stands for the pattern, the subject is all
// ASCII and the scan uses its fast paths; by the pattern otherwise. The
// answers are the pattern's in every case.
#include <cstddef>
#include <limits>
#include <optional>

#include "stage_a/ascii_scanners.h"
#include "stage_a/pattern_gates.h"
#include "stage_a/patterns.h"
#include "util/regex_engine.h"

namespace fenx {

class TextScan;

bool scanned_matches(const TextScan& scan, PatternName name, const RegexSubject& subject);
// False only when the pattern surely does not match: its gate is closed or
// its scanner finds nothing. For callers that need the pattern's own match.
bool scanned_may_match(const TextScan& scan, PatternName name, const RegexSubject& subject);
// The scanner's answer where one stands for the pattern and may read the
// subject; nothing where the pattern has to decide.
std::optional<bool> scanner_answer(const TextScan& scan, PatternName name, const RegexSubject& subject);
size_t scanned_count(const TextScan& scan, PatternName name, const RegexSubject& subject,
                     size_t cap = std::numeric_limits<size_t>::max());

// For one pattern of the code-language table; scanner may be nullptr.
bool scanned_matches(const TextScan& scan, const Regex& pattern, const PatternGate& gate,
                     const AsciiScanner* scanner, const RegexSubject& subject);

}  // namespace fenx
