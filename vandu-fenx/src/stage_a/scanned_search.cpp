#include "stage_a/scanned_search.h"

#include <optional>
#include <string_view>

#include "stage_a/text_scan.h"

namespace fenx {

namespace {

// The text a scanner reads in place of the subject: the subject when it is
// all ASCII, its narrowed form otherwise; nothing where the pattern decides.
std::optional<std::string_view> scanned_text(const TextScan& scan, const AsciiScanner* scanner, bool caseless,
                                             const RegexSubject& subject) {
  if (scanner == nullptr || !scan.fast_paths() || subject.text().size() > kMaxScannedBytes)
    return std::nullopt;
  if (subject.ascii()) return subject.text();
  auto narrow = subject.narrow_part();
  if (!narrow || (caseless && narrow->narrow->folds_onto_ascii)) return std::nullopt;
  return narrow->bytes();
}

}  // namespace

bool scanned_matches(const TextScan& scan, PatternName name, const RegexSubject& subject) {
  return scanned_matches(scan, named_pattern(name), named_pattern_gate(name), named_pattern_scanner(name),
                         subject);
}

bool scanned_matches(const TextScan& scan, const Regex& pattern, const PatternGate& gate,
                     const AsciiScanner* scanner, const RegexSubject& subject) {
  if (!scan.may_match(gate, subject)) return false;
  if (scan.gate_decided(gate, subject)) return true;
  if (auto text = scanned_text(scan, scanner, gate.caseless, subject)) return scanner->is_match(*text);
  return pattern.is_match(subject);
}

bool scanned_may_match(const TextScan& scan, PatternName name, const RegexSubject& subject) {
  const PatternGate& gate = named_pattern_gate(name);
  if (!scan.may_match(gate, subject)) return false;
  const AsciiScanner* scanner = named_pattern_scanner(name);
  auto text = scanned_text(scan, scanner, gate.caseless, subject);
  return !text || scanner->is_match(*text);
}

std::optional<bool> scanner_answer(const TextScan& scan, PatternName name, const RegexSubject& subject) {
  const AsciiScanner* scanner = named_pattern_scanner(name);
  auto text = scanned_text(scan, scanner, named_pattern_gate(name).caseless, subject);
  if (!text) return std::nullopt;
  return scanner->is_match(*text);
}

size_t scanned_count(const TextScan& scan, PatternName name, const RegexSubject& subject, size_t cap) {
  const PatternGate& gate = named_pattern_gate(name);
  if (!scan.may_match(gate, subject)) return 0;
  const AsciiScanner* scanner = named_pattern_scanner(name);
  auto text = scanned_text(scan, scanner, gate.caseless, subject);
  if (text && scanner->count_up_to != nullptr) return scanner->count_up_to(*text, cap);
  return named_pattern(name).count_up_to(subject, cap);
}

}  // namespace fenx
