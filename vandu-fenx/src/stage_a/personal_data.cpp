#include "stage_a/personal_data.h"

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "stage_a/anchored_search.h"
#include "stage_a/email_scanner.h"
#include "stage_a/pattern_gates.h"
#include "stage_a/personal_data_checks.h"
#include "stage_a/personal_data_context.h"
#include "stage_a/pii_scanners.h"
#include "stage_a/text_scan.h"
#include "stage_a/validators.h"
#include "util/regex_engine.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr std::string_view kBullet = "•";

// Card numbers have 13 to 19 digits.
constexpr size_t kCardMinDigits = 13;
constexpr size_t kCardMaxDigits = 19;
constexpr size_t kCardVisibleDigits = 4;
constexpr size_t kPhoneVisibleDigits = 2;
constexpr size_t kSsnVisibleCharacters = 4;
constexpr size_t kIbanVisiblePrefix = 2;
constexpr size_t kIbanVisibleSuffix = 4;
constexpr size_t kIbanLastGroupMaxChars = 3;

// A detector's pattern: its row, compiled on first use.
struct PiiPattern {
  GatedPattern row;
  SharedRegex regex{row.text};
};

const PiiPattern kCardPattern{{R"(\b(?:\d[ -]?){13,19}\b)", {.required = Shape::digit_run_13}}};
const PiiPattern kSsnPattern{{R"(\b\d{3}-\d{2}-\d{4}\b)", {.needs = {"-"}}}};
// Written in one piece, or printed in groups of four after the check digits
// with a shorter group last (DE89 3704 0044 0532 0130 00). A blank is taken
// only before a group of four or that last group, so the match does not run
// on into the words after the IBAN.
const PiiPattern kIbanPattern{
    {R"(\b[A-Z]{2}\d{2}(?:[A-Z0-9]{10,30}|(?:[ ][A-Z0-9]{4}){2,7}(?:[ ][A-Z0-9]{1,3})?)\b)",
     {.required = Shape::iban_start}}};
// An apostrophe may stand inside the local part, as in names (o'brien@,
// d'angelo@), never at either end: a quoted address ('anna@example.org')
// keeps its quotes out.
const PiiPattern kEmailPattern{
    {R"([A-Za-z0-9._%+-]+(?:'[A-Za-z0-9._%+-]+)*@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,})",
     {.needs = {"@"}}}};
const PiiPattern kIpv4Pattern{
    {R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)", {.needs = {"."}, .required = Shape::dotted_quad}}};
// Written with a slash after the area code, as in Germany, Austria and the
// Balkans; the phone pattern takes no slash, which dates and paths hold.
const PiiPattern kSlashedPhonePattern{{R"((?<![\w/.])0\d{1,5}/\d+(?:[ -]\d+)*)", {.needs = {"/"}}}};
const PiiPattern kPhonePattern{{R"(\+?\(?\d[\d\s().-]{6,17}\d)", {.required = Shape::phone_digits}}};

// A run of bullets copied in one piece: a text dense with personal data
// masks hundreds of thousands of values.
constexpr std::string_view kBulletRun = "••••••••••••••••";

void append_bullets(std::string& out, size_t count) {
  const size_t per_run = kBulletRun.size() / kBullet.size();
  for (; count > 0; count -= std::min(count, per_run))
    out.append(kBulletRun.substr(0, std::min(count, per_run) * kBullet.size()));
}

std::string bullets(size_t count) {
  std::string out;
  // Room for the digits most masks end with.
  out.reserve(count * kBullet.size() + kPhoneVisibleDigits);
  append_bullets(out, count);
  return out;
}

// The longest suffix of `text` holding at most `count` scalars.
std::string_view utf8_suffix(std::string_view text, size_t count) {
  size_t seen = 0;
  size_t i = text.size();
  while (i > 0 && seen < count) {
    --i;
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++seen;
  }
  return text.substr(i);
}

bool is_ascii_digit_at(std::string_view text, size_t i) {
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// An ASCII digit right before or right after the span means the match cut a
// longer number in two.
bool touches_digits(std::string_view text, Span span) {
  return (span.start > 0 && is_ascii_digit_at(text, span.start - 1)) || is_ascii_digit_at(text, span.end);
}

// What the tests of one pass over a text share: the reader of the words
// before its numbers, which keeps what it read for the next number.
// Where the run of characters other than a slash, a blank, a tab or a line
// feed that ends at a place of the text begins, for places asked in
// increasing order: each place is walked back from only as far as the one
// asked before it, so each byte is read at most once however many places
// are asked (walking back from each address to the start of its run cost a
// line without blanks, a list of addresses joined by semicolons, the square
// of its length), and most walks stop at the blank before an address.
class UntilSlashOrBlank {
 public:
  explicit UntilSlashOrBlank(std::string_view text) : text_(text) {}
  size_t run_start(size_t place) {
    // A place before the last one is walked back from afresh.
    if (place < asked_) asked_ = run_start_ = 0;
    for (size_t at = place; at > asked_; --at) {
      const char c = text_[at - 1];
      if (c == '/' || c == ' ' || c == '\t' || c == '\n') {
        run_start_ = at;
        break;
      }
    }
    asked_ = place;
    return run_start_;
  }

 private:
  std::string_view text_;
  size_t asked_ = 0;      // the place asked last
  size_t run_start_ = 0;  // where its run starts
};

struct PassContext {
  explicit PassContext(std::string_view text) : numbers(text), address_runs(text) {}
  NumberContextReader numbers;
  UntilSlashOrBlank address_runs;
};

// Each detector first tests a match: it gets the whole text and the match
// span and answers whether the match is a finding. It may shorten the span to
// the part of the match that passes. The masked value of a finding is made
// apart, from the tested span, and only for the findings a caller keeps.
using Tester = bool (*)(std::string_view text, Span& span, PassContext& pass);
using Masker = std::string (*)(std::string_view text, Span span);

bool test_card(std::string_view text, Span& span, PassContext& pass) {
  std::string_view match = span.of(text);
  size_t digits = 0;
  for (char c : match) digits += c >= '0' && c <= '9';
  if (digits < kCardMinDigits || digits > kCardMaxDigits || touches_digits(text, span)) return false;
  const std::string number = digits_of(match);
  // One number in ten passes the Luhn check by chance (IMEIs, millisecond
  // timestamps): a card also needs a length and leading digits a scheme issues.
  // A number that its words call an order's, an article's (EAN, IMEI) or
  // a parcel's is that, also when it passes a card's checks.
  return luhn_valid(number) && is_card_scheme_number(number) &&
         pass.numbers.at(span.start) != NumberContext::identifier;
}

// The last `count` ASCII digits of a match that holds at least that many,
// appended in their order.
void append_last_digits(std::string& out, std::string_view match, size_t count) {
  const size_t at = out.size();
  out.resize(at + count);
  for (size_t i = match.size(); count > 0; --i) {
    if (is_ascii_digit_at(match, i - 1)) out[at + --count] = match[i - 1];
  }
}

std::string mask_card(std::string_view text, Span span) {
  constexpr std::string_view kHiddenGroups = "•••• •••• •••• ";
  std::string masked;
  masked.reserve(kHiddenGroups.size() + kCardVisibleDigits);
  masked.append(kHiddenGroups);
  append_last_digits(masked, span.of(text), kCardVisibleDigits);
  return masked;
}

bool test_ssn(std::string_view text, Span& span, PassContext& pass) {
  return !is_ssn_lookalike(text, span, pass.numbers);
}

std::string mask_ssn(std::string_view text, Span span) {
  return "•••-••-" + std::string(utf8_suffix(span.of(text), kSsnVisibleCharacters));
}

// The same number written with blanks, as forms and letters print it: a
// phone-number candidate of exactly three, two and four digits with single
// blanks between them. Taking the phone pattern's matches, which its
// scanner finds, spares a search of its own.
bool is_spaced_ssn_shape(std::string_view match) {
  constexpr std::string_view kShape = "ddd dd dddd";
  if (match.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = match[i] >= '0' && match[i] <= '9';
    if (kShape[i] == 'd' ? !digit : match[i] != ' ') return false;
  }
  return true;
}

bool test_spaced_ssn(std::string_view text, Span& span, PassContext& pass) {
  return is_spaced_ssn_shape(span.of(text)) && test_ssn(text, span, pass);
}

bool test_iban(std::string_view text, Span& span, PassContext&) {
  if (iban_valid(span.of(text))) return true;
  // Written in groups, the match takes a short word after the IBAN for its
  // shorter last group (… 7684 BIC GENODEF1): the IBAN is the rest.
  const std::string_view whole = span.of(text);
  const size_t blank = whole.rfind(' ');
  if (blank == std::string_view::npos || whole.size() - blank - 1 > kIbanLastGroupMaxChars) return false;
  const Span shorter{span.start, span.start + blank};
  if (!iban_valid(shorter.of(text))) return false;
  span = shorter;
  return true;
}

std::string mask_iban(std::string_view text, Span span) {
  std::string_view match = span.of(text);
  return std::string(first_scalars(match, kIbanVisiblePrefix)) + bullets(4) +
         std::string(utf8_suffix(match, kIbanVisibleSuffix));
}

// The user part of a web address ("https://anna@host", "https://anna:pw@host")
// reads like an e-mail address but is none: back from the match, over the
// user and password, stands "://".
bool is_address_userinfo(std::string_view text, size_t start, UntilSlashOrBlank& runs) {
  constexpr std::string_view kSchemeEnd = "://";
  const size_t i = runs.run_start(start);
  return i >= kSchemeEnd.size() && text.substr(i - kSchemeEnd.size(), kSchemeEnd.size()) == kSchemeEnd;
}

// The bytes of the e-mail pattern's local part (see anchored_search.h).
bool is_address_local_byte(unsigned char c) { return is_email_local_byte(c) || c == '\''; }

// The user and host of a remote as ssh's copy syntax writes it
// ("git@github.com:owner/repo.git"): a colon and a path follow the host.
bool is_copy_remote_user(std::string_view text, Span span) {
  if (span.end >= text.size() || text[span.end] != ':') return false;
  const size_t stop = std::min(text.find_first_of(" \t\r\n", span.end), text.size());
  const std::string_view path = text.substr(span.end + 1, stop - span.end - 1);
  const bool port =
      !path.empty() && std::all_of(path.begin(), path.end(), [](char c) { return c >= '0' && c <= '9'; });
  return !path.empty() && !port && (path.find('/') != std::string_view::npos || path.ends_with(".git"));
}

bool test_email(std::string_view text, Span& span, PassContext& pass) {
  return !is_address_userinfo(text, span.start, pass.address_runs) && !is_copy_remote_user(text, span);
}

std::string mask_email(std::string_view text, Span span) {
  constexpr std::string_view kHidden = "•••@•••.";
  std::string_view match = span.of(text);
  std::string_view domain = match.substr(match.find('@') + 1);
  std::string_view last_label = domain.substr(domain.rfind('.') + 1);
  // Made in one piece: a list of addresses masks every one of them.
  std::string masked;
  masked.reserve(1 + kHidden.size() + last_label.size());
  // The pattern is ASCII up to the "@", so the first character is one byte.
  masked.append(match.substr(0, 1)).append(kHidden).append(last_label);
  return masked;
}

bool test_ipv4(std::string_view text, Span& span, PassContext&) {
  return is_ipv4_address(span.of(text)) && !is_ipv4_lookalike(text, span);
}

std::string mask_ipv4(std::string_view text, Span span) {
  std::string_view match = span.of(text);
  size_t second_dot = match.find('.', match.find('.') + 1);
  return std::string(match.substr(0, second_dot)) + ".•••.•••";
}

}  // namespace

bool is_phone_number_at(std::string_view text, Span span) {
  NumberContextReader numbers(text);
  return is_phone_number_at(text, span, numbers);
}

bool is_phone_number_at(std::string_view text, Span span, NumberContextReader& numbers) {
  return !touches_digits(text, span) && is_phone_number(text, span, numbers);
}

namespace {

bool test_phone(std::string_view text, Span& span, PassContext& pass) {
  return is_phone_number_at(text, span, pass.numbers);
}

bool test_slashed_phone(std::string_view text, Span& span, PassContext& pass) {
  const std::optional<Span> phone = slashed_phone_within(text, span, pass.numbers);
  if (phone) span = *phone;
  return phone.has_value();
}

std::string mask_phone(std::string_view text, Span span) {
  std::string_view match = span.of(text);
  size_t digits = 0;
  for (char c : match) digits += c >= '0' && c <= '9';
  const size_t hidden = digits - kPhoneVisibleDigits;
  std::string masked;
  masked.reserve(hidden * kBullet.size() + kPhoneVisibleDigits);
  append_bullets(masked, hidden);
  append_last_digits(masked, match, kPhoneVisibleDigits);
  return masked;
}

// The next match at or after a position of an all-ASCII or narrowed text
// (see pii_scanners.h).
using Scanner = std::optional<Span> (*)(std::string_view ascii_text, size_t from);

struct PiiDetector {
  std::string_view type;
  const PiiPattern& pattern;
  Tester test;
  Masker mask;
  // A text every match holds, with only local-part bytes before it in the
  // match (see anchored_search.h); empty when the pattern has none.
  std::string_view anchor;
  // Finds the pattern's matches in all-ASCII and narrowed texts; null where
  // the pattern runs on every text.
  Scanner scanner;
  // A pattern that matches the text of every match of this one (null for
  // none): where its gate is closed, this pattern finds nothing either.
  const PiiPattern* matched_by;
  // A later detector of the same pattern (-1 for none), whose test neither
  // detector's test shortens a span for: both test each match of one walk.
  int shares_walk_with = -1;
};

// Where the phone detector stands in the list below.
constexpr int kPhoneDetector = 7;

// Order matters: an earlier detector's finding wins an overlap. An IBAN
// comes first: its digits after the check digits, written in groups, can
// also read as a card number. A social security number, with hyphens or
// blanks, is a digit, nine digits, hyphens or blanks and a digit: a phone
// shape.
const PiiDetector kDetectors[] = {
    {"IBAN", kIbanPattern, test_iban, mask_iban, {}, next_iban_match, nullptr},
    {"CREDIT_CARD", kCardPattern, test_card, mask_card, {}, next_card_match, nullptr},
    {"US_SSN", kSsnPattern, test_ssn, mask_ssn, {}, next_ssn_match, &kPhonePattern},
    {"US_SSN", kPhonePattern, test_spaced_ssn, mask_ssn, {}, next_phone_match, nullptr, kPhoneDetector},
    {"EMAIL", kEmailPattern, test_email, mask_email, "@", next_email_match, nullptr},
    {"IP_ADDRESS", kIpv4Pattern, test_ipv4, mask_ipv4, {}, next_ipv4_match, nullptr},
    {"PHONE", kSlashedPhonePattern, test_slashed_phone, mask_phone, {}, next_slashed_phone_match, nullptr},
    {"PHONE", kPhonePattern, test_phone, mask_phone, {}, next_phone_match, nullptr},
};
constexpr size_t kDetectorCount = std::size(kDetectors);

// The gates of the detectors' patterns (and of the patterns that match
// theirs), looked up once.
struct DetectorGates {
  PatternGate own;
  std::optional<PatternGate> matched_by;
};

const std::array<DetectorGates, kDetectorCount>& detector_gates() {
  static const std::array<DetectorGates, kDetectorCount> gates = [] {
    std::array<DetectorGates, kDetectorCount> out{};
    for (size_t i = 0; i < kDetectorCount; ++i) {
      const PiiDetector& detector = kDetectors[i];
      out[i].own = compile_gate(detector.pattern.row);
      if (detector.matched_by != nullptr) out[i].matched_by = compile_gate(detector.matched_by->row);
    }
    return out;
  }();
  return gates;
}

constexpr std::string_view kSensitiveTypes[] = {"IBAN", "EMAIL", "PHONE", "US_SSN", "CREDIT_CARD"};

uint64_t end_of(const PiiFinding& f) { return f.start + f.length; }

// One detector's accepted findings, in the order its search met them: by
// start, and by end too, since a search resumes after each match and a test
// only shortens a span at its end. Each must miss the findings of the
// detectors before it, held sorted and disjoint, and the detector's own last
// one: its earlier ones all end before that one starts. A cursor into the
// earlier findings follows the ends, so each check costs a step or two.
class DetectorFindings {
 public:
  explicit DetectorFindings(const FindingList& earlier) : earlier_(earlier) {}

  bool overlaps(Span span) {
    if (!own_.empty() && end_of(own_.back()) > span.start) return true;
    if (span.end < last_end_) {
      // Not met in order after all: look the place up.
      after_ =
          static_cast<size_t>(std::partition_point(earlier_.begin(), earlier_.end(),
                                                   [&](const PiiFinding& f) { return f.start < span.end; }) -
                              earlier_.begin());
    }
    last_end_ = span.end;
    // Only the last earlier finding starting before `span` ends can reach into it.
    while (after_ < earlier_.size() && earlier_[after_].start < span.end) ++after_;
    return after_ > 0 && end_of(earlier_[after_ - 1]) > span.start;
  }
  void add(Span span, uint32_t detector) {
    own_.push_back(PiiFinding{span.start, static_cast<uint32_t>(span.size()), detector});
  }
  FindingList& own() { return own_; }

 private:
  const FindingList& earlier_;
  FindingList own_;
  size_t after_ = 0;  // how many earlier findings start before last_end_
  size_t last_end_ = 0;
};

// Merges `more` (disjoint from `all`) into `all`, sorted by start. Both are
// emptied from the front as the merged list grows, so the memory held stays
// about that of the findings themselves.
void merge_findings(FindingList& all, FindingList& more) {
  auto by_start = [](const PiiFinding& a, const PiiFinding& b) { return a.start < b.start; };
  if (!std::is_sorted(more.begin(), more.end(), by_start))
    std::stable_sort(more.begin(), more.end(), by_start);
  if (more.empty()) return;
  if (all.empty()) {
    all.swap(more);
    return;
  }
  FindingList merged;
  while (!all.empty() || !more.empty()) {
    FindingList& from =
        more.empty() || (!all.empty() && all.front().start <= more.front().start) ? all : more;
    merged.push_back(from.front());
    from.pop_front();
  }
  all.swap(merged);
}

}  // namespace

std::string_view PiiFindings::type(size_t i) const { return kDetectors[found_[i].detector].type; }

Entity PiiFindings::entity(size_t i) const {
  const PiiFinding& f = found_[i];
  const Span span{f.start, f.start + f.length};
  return Entity{std::string(type(i)), kDetectors[f.detector].mask(text_, span), span.start, span.end};
}

std::vector<Entity> PiiFindings::entities() const {
  std::vector<Entity> out;
  out.reserve(found_.size());
  for (size_t i = 0; i < found_.size(); ++i) out.push_back(entity(i));
  return out;
}

std::vector<Entity> detect_pii(std::string_view text) { return detect_pii(TextScan(text)); }

std::vector<Entity> detect_pii(const TextScan& scan, PiiScanners scanners) {
  return find_pii(scan, scanners).entities();
}

namespace {

// The matches of a detector's pattern in a text, in order, by its scanner
// where it has one and the text allows, by the pattern otherwise.
template <class Take>
void walk_matches(const TextScan& scan, const PiiDetector& detector, bool scan_by_hand,
                  const std::optional<RegexSubject::NarrowPart>& narrow, Take&& take) {
  std::string_view text = scan.text();
  const Regex& pattern = detector.pattern.regex.get();
  auto visit = [&](const RegexMatch& match) { return take(match.span()); };
  if (scan_by_hand && detector.scanner != nullptr && !narrow) {
    for_each_scanned(text, detector.scanner, take);
  } else if (scan_by_hand && detector.scanner != nullptr) {
    NarrowOffsetCursor offsets(*narrow->narrow);
    for_each_scanned(narrow->bytes(), detector.scanner, [&](Span span) {
      return take(
          Span{narrow->subject_offset(span.start, offsets), narrow->subject_offset(span.end, offsets)});
    });
  } else if (detector.anchor.empty()) {
    pattern.for_each(scan.whole(), visit);
  } else {
    for_each_from_anchor(pattern, scan.whole(), detector.anchor, is_address_local_byte, visit);
  }
}

bool gates_open(const TextScan& scan, const DetectorGates& gates) {
  if (!scan.may_match(gates.own, scan.whole())) return false;
  return !gates.matched_by || scan.may_match(*gates.matched_by, scan.whole());
}

}  // namespace

PiiFindings find_pii(const TextScan& scan, PiiScanners scanners) {
  std::string_view text = scan.text();
  // The scanners read the text itself when it is all ASCII, its narrowed
  // form otherwise, where there is one.
  std::optional<RegexSubject::NarrowPart> narrow;
  if (!scan.whole().ascii()) narrow = scan.whole().narrow_part();
  const bool scan_by_hand = scanners == PiiScanners::used && (scan.whole().ascii() || narrow);
  PiiFindings findings;
  findings.text_ = text;
  FindingList& all = findings.found_;
  PassContext pass(text);
  // The spans that passed the test of a detector whose walk an earlier one
  // made, by detector; checked for overlaps in the detector's own turn.
  std::array<std::optional<FindingList>, kDetectorCount> tested_early;
  for (uint32_t i = 0; i < kDetectorCount; ++i) {
    const PiiDetector& detector = kDetectors[i];
    if (tested_early[i]) {
      DetectorFindings found(all);
      for (const PiiFinding& f : *tested_early[i]) {
        const Span span{f.start, end_of(f)};
        if (!found.overlaps(span)) found.add(span, i);
      }
      merge_findings(all, found.own());
      continue;
    }
    if (!gates_open(scan, detector_gates()[i])) continue;
    const int later = detector.shares_walk_with;
    FindingList* later_tested = nullptr;
    if (later >= 0 && gates_open(scan, detector_gates()[static_cast<size_t>(later)]))
      later_tested = &tested_early[static_cast<size_t>(later)].emplace();
    DetectorFindings found(all);
    // A match that fails its test is still consumed: the search resumes after
    // it, so its inside is never reconsidered by the same detector.
    auto take = [&](Span match) {
      Span span = match;
      if (detector.test(text, span, pass)) {
        // A span this detector takes, or one an earlier detector's finding
        // overlaps, the later detector would find overlapping too.
        if (span.size() <= std::numeric_limits<uint32_t>::max() && !found.overlaps(span)) found.add(span, i);
        return true;
      }
      if (later_tested == nullptr) return true;
      span = match;
      if (kDetectors[later].test(text, span, pass) && span.size() <= std::numeric_limits<uint32_t>::max())
        later_tested->push_back(PiiFinding{span.start, static_cast<uint32_t>(span.size()), 0});
      return true;
    };
    walk_matches(scan, detector, scan_by_hand, narrow, take);
    merge_findings(all, found.own());
  }
  return findings;
}

std::vector<const Regex*> pii_detector_patterns() {
  std::vector<const Regex*> patterns;
  for (const PiiDetector& detector : kDetectors) patterns.push_back(&detector.pattern.regex.get());
  return patterns;
}

std::vector<const GatedPattern*> pii_gated_patterns() {
  std::vector<const GatedPattern*> rows;
  for (const PiiDetector& detector : kDetectors) rows.push_back(&detector.pattern.row);
  return rows;
}

bool has_sensitive_pii(const std::vector<Entity>& entities) {
  return std::any_of(entities.begin(), entities.end(), [](const Entity& entity) {
    return std::find(std::begin(kSensitiveTypes), std::end(kSensitiveTypes), entity.type) !=
           std::end(kSensitiveTypes);
  });
}

}  // namespace fenx
