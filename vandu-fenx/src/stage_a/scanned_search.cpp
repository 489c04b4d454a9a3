#include "stage_a/scanned_search.h"

#include <array>
#include <optional>
#include <string_view>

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

// The text a scanner reads in place of the subject: the subject when it is
// all ASCII, its narrowed form otherwise; nothing where the pattern decides.
std::optional<std::string_view> scanned_text(const TextScan& scan, const AsciiScanner* scanner,
                                             const RegexSubject& subject) {
  if (scanner == nullptr || !scan.fast_paths() || subject.text().size() > kMaxScannedBytes)
    return std::nullopt;
  if (subject.ascii()) return subject.text();
  auto narrow = subject.narrow_part();
  if (!narrow || (scanner->caseless && narrow->narrow->folds_onto_ascii)) return std::nullopt;
  return narrow->bytes();
}

}  // namespace

bool scanned_matches(const TextScan& scan, PatternName name, const RegexSubject& subject) {
  return scanned_matches(scan, named_pattern(name), named_pattern_gate(name), named_scanner(name), subject);
}

bool scanned_matches(const TextScan& scan, const Regex& pattern, const PatternGate& gate,
                     const AsciiScanner* scanner, const RegexSubject& subject) {
  if (!scan.may_match(gate, subject)) return false;
  if (auto text = scanned_text(scan, scanner, subject)) return scanner->is_match(*text);
  return pattern.is_match(subject);
}

bool scanned_may_match(const TextScan& scan, PatternName name, const RegexSubject& subject) {
  if (!scan.may_match(named_pattern_gate(name), subject)) return false;
  auto text = scanned_text(scan, named_scanner(name), subject);
  return !text || named_scanner(name)->is_match(*text);
}

size_t scanned_count(const TextScan& scan, PatternName name, const RegexSubject& subject, size_t cap) {
  const AsciiScanner* scanner = named_scanner(name);
  if (!scan.may_match(named_pattern_gate(name), subject)) return 0;
  auto text = scanned_text(scan, scanner, subject);
  if (text && scanner->count_up_to != nullptr) return scanner->count_up_to(*text, cap);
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
