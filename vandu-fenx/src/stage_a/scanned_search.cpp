#include "stage_a/scanned_search.h"

#include <array>

#include "stage_a/text_scan.h"

namespace fenx {

namespace {

constexpr size_t kNamedPatternCount = static_cast<size_t>(PatternName::STACK_TRACE) + 1;

const AsciiScanner* named_scanner(PatternName name) {
  static const auto scanners = [] {
    std::array<const AsciiScanner*, kNamedPatternCount> found{};
    for (size_t i = 0; i < kNamedPatternCount; ++i)
      found[i] = ascii_scanner_for(named_pattern_text(static_cast<PatternName>(i)));
    return found;
  }();
  return scanners[static_cast<size_t>(name)];
}

bool scanner_serves(const TextScan& scan, const AsciiScanner* scanner, const RegexSubject& subject) {
  return scanner != nullptr && scan.fast_paths() && subject.ascii() &&
         subject.text().size() <= kMaxScannedBytes;
}

}  // namespace

bool scanned_matches(const TextScan& scan, PatternName name, const RegexSubject& subject) {
  return scanned_matches(scan, named_pattern(name), named_pattern_gate(name), named_scanner(name), subject);
}

bool scanned_matches(const TextScan& scan, const Regex& pattern, const PatternGate& gate,
                     const AsciiScanner* scanner, const RegexSubject& subject) {
  if (!scan.may_match(gate, subject)) return false;
  if (scanner_serves(scan, scanner, subject)) return scanner->is_match(subject.text());
  return pattern.is_match(subject);
}

bool scanned_may_match(const TextScan& scan, PatternName name, const RegexSubject& subject) {
  if (!scan.may_match(named_pattern_gate(name), subject)) return false;
  const AsciiScanner* scanner = named_scanner(name);
  return !scanner_serves(scan, scanner, subject) || scanner->is_match(subject.text());
}

size_t scanned_count(const TextScan& scan, PatternName name, const RegexSubject& subject, size_t cap) {
  const AsciiScanner* scanner = named_scanner(name);
  if (!scan.may_match(named_pattern_gate(name), subject)) return 0;
  if (scanner_serves(scan, scanner, subject) && scanner->count_up_to != nullptr)
    return scanner->count_up_to(subject.text(), cap);
  return named_pattern(name).count_up_to(subject, cap);
}

const std::vector<std::vector<const AsciiScanner*>>& code_language_scanners() {
  static const std::vector<std::vector<const AsciiScanner*>> table = [] {
    std::vector<std::vector<const AsciiScanner*>> rows;
    for (const CodeLanguage& language : CODE_LANGUAGES()) {
      std::vector<const AsciiScanner*> row;
      for (const Regex& pattern : language.patterns) row.push_back(ascii_scanner_for(pattern.pattern()));
      rows.push_back(std::move(row));
    }
    return rows;
  }();
  return table;
}

}  // namespace fenx
