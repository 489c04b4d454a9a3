#pragma once
// Personal data in a text: payment cards, US social security numbers, IBANs,
// e-mail addresses, IPv4 addresses and phone numbers. Each finding comes back
// as an Entity whose value is already masked, so the raw value never leaves
// this module.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "record/record.h"

namespace fenx {

// Findings sorted by start (stable). Detectors run in a fixed order and a
// finding that overlaps an earlier accepted one is dropped. Never fails.
std::vector<Entity> detect_pii(std::string_view text);

class TextScan;
class Regex;
struct GatedPattern;

// `skipped` runs every detector's pattern even where a hand-written scanner
// finds the same matches faster (to check the scanners against).
enum class PiiScanners { used, skipped };

// The same for a prepared text (its whole text).
std::vector<Entity> detect_pii(const TextScan& scan, PiiScanners scanners = PiiScanners::used);

// One finding before its value is masked: where it is and which detector
// found it.
struct PiiFinding {
  uint64_t start = 0;
  uint32_t length = 0;
  uint32_t detector = 0;
};

// Grows in blocks: what is stored never moves, so a long list never needs
// twice its size while it grows.
using FindingList = std::deque<PiiFinding>;

// The findings of a text in the order detect_pii gives them, kept compact (16
// bytes each): a masked value is made only for the findings a caller asks
// for, so a text dense with personal data (a million addresses in 25 MB)
// costs a fraction of its own size. Refers to the scanned text, which must
// outlive it.
class PiiFindings {
 public:
  size_t size() const { return found_.size(); }
  bool empty() const { return found_.empty(); }
  uint64_t start(size_t i) const { return found_[i].start; }
  std::string_view type(size_t i) const;
  // The finding with its masked value.
  Entity entity(size_t i) const;
  std::vector<Entity> entities() const;

 private:
  friend PiiFindings find_pii(const TextScan& scan, PiiScanners scanners);
  std::string_view text_;
  FindingList found_;
};

PiiFindings find_pii(const TextScan& scan, PiiScanners scanners = PiiScanners::used);
// The detectors' patterns in their order (for tests).
std::vector<const Regex*> pii_detector_patterns();
// Their rows, for the census that gates are judged by (gated_patterns.h).
std::vector<const GatedPattern*> pii_gated_patterns();

struct Span;

// Whether the phone-number candidate at `span` of `text` passes the phone
// detector's tests: 7 to 15 digits, not cut out of a longer number, not a
// date and no look-alike (personal_data_checks.h).
bool is_phone_number_at(std::string_view text, Span span);
class NumberContextReader;
// The same, the words before the candidate read by `numbers`, a reader of
// `text` (personal_data_context.h).
bool is_phone_number_at(std::string_view text, Span span, NumberContextReader& numbers);

// True when an entity is personal data that counts as sensitive: every type
// made by detect_pii except IP_ADDRESS. SECRET entities do not count.
bool has_sensitive_pii(const std::vector<Entity>& entities);

}  // namespace fenx
