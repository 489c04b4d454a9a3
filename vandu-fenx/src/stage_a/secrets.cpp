#include "stage_a/secrets.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <unordered_map>

#include "stage_a/identifier_shapes.h"
#include "stage_a/patterns.h"
#include "stage_a/secrets_context.h"
#include "stage_a/secrets_cuts.h"
#include "stage_a/secrets_grammar.h"
#include "stage_a/secrets_invisible.h"
#include "stage_a/secrets_pem.h"
#include "stage_a/secrets_providers.h"
#include "stage_a/secrets_sealed.h"
#include "stage_a/secrets_sorted_runs.h"
#include "stage_a/secrets_tables.h"
#include "stage_a/secrets_values.h"
#include "stage_a/secrets_wrapped.h"
#include "stage_a/text_scan.h"
#include "stage_a/validators.h"

namespace fenx {

namespace {

constexpr std::string_view kApiKey = "api_key";
constexpr std::string_view kSecretOther = "secret_other";

constexpr float kVendorConfidence = 0.97f;
constexpr double kJwtMinEntropy = 3.0;
constexpr float kAssignedConfidence = 0.95f;
constexpr double kAssignedMinEntropy = 3.3;  // strictly above
constexpr float kTokenConfidence = 0.9f;
constexpr double kTokenMinEntropy = 3.7;  // strictly above

// Vendor prefixes are the ones each service documents for its credentials.
// Stripe's restricted keys (rk_) grant API access as its secret keys do.
constexpr SecretRow kDetectorRows[] = {
    {"aws_access_key",
     kApiKey,
     {R"(\b(A3T[A-Z0-9]|AKIA|AGPA|AIDA|AROA|AIPA|ANPA|ANVA|ASIA)[0-9A-Z]{16}\b)",
      {.needs = {"A3T", "AKIA", "AGPA", "AIDA", "AROA", "AIPA", "ANPA", "ANVA", "ASIA"}}},
     0,
     4},
    {"github_token",
     kApiKey,
     {R"(\b(gh[pousr]_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,})\b)",
      {.needs = {"ghp_", "gho_", "ghu_", "ghs_", "ghr_", "github_pat_"}}},
     0,
     4},
    {"gitlab_pat", kApiKey, {R"(\bglpat-[A-Za-z0-9_-]{20,}\b)", {.needs = {"glpat-"}}}, 0, 4},
    {"slack_token",
     kApiKey,
     {R"(\bxox[baprs]-[A-Za-z0-9-]{10,}\b)", {.needs = {"xoxb-", "xoxa-", "xoxp-", "xoxr-", "xoxs-"}}},
     0,
     4},
    {"stripe_key",
     kApiKey,
     {R"(\b[sr]?[spr]k_(live|test)_[A-Za-z0-9]{16,}\b)", {.needs = {"k_live_", "k_test_"}}},
     0,
     4},
    // A key may end in "-" or "_": its end is where its alphabet ends.
    {"google_api_key", kApiKey, {R"(\bAIza[0-9A-Za-z_-]{35}(?![0-9A-Za-z_-]))", {.needs = {"AIza"}}}, 0, 4},
    {"anthropic_key", kApiKey, {R"(\bsk-ant-[A-Za-z0-9_-]{20,}\b)", {.needs = {"sk-ant-"}}}, 0, 4},
    {"openai_key",
     kApiKey,
     {R"(\bsk-(proj-)?[A-Za-z0-9]{20,}T3BlbkFJ[A-Za-z0-9]{20,}\b)", {.needs = {"T3BlbkFJ"}}},
     0,
     3},
    {"npm_token", kApiKey, {R"(\bnpm_[A-Za-z0-9]{36}\b)", {.needs = {"npm_"}}}, 0, 4},
    {"sendgrid_key",
     kApiKey,
     {R"(\bSG\.[A-Za-z0-9_-]{16,32}\.[A-Za-z0-9_-]{16,64}\b)", {.needs = {"SG."}}},
     0,
     3},
    {"twilio_key", kApiKey, {R"(\bSK[0-9a-f]{32}\b)", {.needs = {"SK"}}}, 0, 2},
    {"jwt",
     kSecretOther,
     {R"(\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]*)", {.needs = {"eyJ"}}},
     kJwtMinEntropy,
     3},
    // The opening line only: the block's extent is found line by line (see
    // secrets_pem.h), which no backtracking limit can cut short.
    // Three to five dashes, hyphens or the en and em dashes a word processor
    // makes of them: PDF text extractors drop one and join the line to the
    // next, or break the opening line between its words; SSH2 armour puts a
    // blank inside its four. OpenPGP armour names its private keys "PRIVATE
    // KEY BLOCK"; OpenVPN's shared static key has an armour of its own.
    {"private_key_pem",
     kSecretOther,
     {"(?:[-\u2013\u2014]{3,5} ?BEGIN(?:[A-Z0-9 ]|\r?\n){0,40}?PRIVATE(?: |\r?\n)KEY(?:(?: "
      "|\r?\n)BLOCK)? ?[-\u2013\u2014]{3,5}|-----?BEGIN OpenVPN Static key V1-----?)",
      {.needs = {"-BEGIN", "- BEGIN", "\u2013BEGIN", "\u2014BEGIN", "\u2013 BEGIN", "\u2014 BEGIN"}}},
     0,
     4},
};

constexpr std::string_view kPrivateKeyRow = "private_key_pem";
constexpr std::string_view kPuttyKeyRow = "putty_private_key";
constexpr std::string_view kPasswordAssignment = "password_assignment";
constexpr std::string_view kAssignedSecret = "assigned_secret";
constexpr std::string_view kHighEntropyToken = "high_entropy_token";
constexpr std::string_view kJwtRow = "jwt";

// Whether the assignment that gives a value at `at` is a parameter of a
// query string: a "?" or "&" before its name, in the same run of
// characters. Elsewhere "&name=" is part of a password ("Gg&rbAhy11S=io1").
bool in_query_string(std::string_view text, size_t at) {
  constexpr size_t kMaxLookBack = 128;
  for (size_t i = at, steps = 0; i > 0 && steps < kMaxLookBack; --i, ++steps) {
    const char c = text[i - 1];
    if (c == '?' || c == '&') return true;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'') return false;
  }
  return false;
}

// A query string's next parameter ("&user=bob") ends an assigned value.
Span before_next_parameter(std::string_view text, Span value) {
  if (!in_query_string(text, value.start)) return value;
  for (size_t i = value.start + 1; i < value.end; ++i) {
    if (text[i] != '&') continue;
    size_t k = i + 1;
    auto is_name_char = [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    while (k < value.end && is_name_char(text[k])) ++k;
    if (k > i + 1 && k < value.end && text[k] == '=') return Span{value.start, i};
  }
  return value;
}

// The spans found before one pass of a context pattern, to ask whether a
// value starts inside any of them. Comparing each value with every finding
// would cost the product of the two counts, which a text of many short
// assignments makes quadratic; sorted starts with the running largest end
// answer in logarithmic time. A pass needs no check against its own
// findings: its matches do not overlap and each value lies inside its match,
// so no value starts inside an earlier one of the same pass.
//
// The index is kept for the whole search and takes in the findings made
// since it last did when a pass first asks: most passes whose gates open
// find nothing to ask about, and each pass's findings come in order of
// position, so bringing it up to date is a merge of what it holds with the
// few sorted runs added, not a sort of every finding for every pass.
class FoundSpans {
 public:
  explicit FoundSpans(const std::vector<SecretMatch>& found) : found_(found) {}

  // Takes in every finding made so far.
  void catch_up() {
    if (indexed_ == found_.size()) return;
    std::vector<Span> added;
    added.reserve(found_.size() - indexed_);
    for (size_t i = indexed_; i < found_.size(); ++i) added.push_back(Span{found_[i].start, found_[i].end});
    indexed_ = found_.size();
    auto by_start = [](const Span& a, const Span& b) { return a.start < b.start; };
    if (!std::is_sorted(added.begin(), added.end(), by_start))
      std::sort(added.begin(), added.end(), by_start);
    std::vector<Span> merged;
    merged.reserve(spans_.size() + added.size());
    std::merge(spans_.begin(), spans_.end(), added.begin(), added.end(), std::back_inserter(merged),
               by_start);
    spans_.swap(merged);
    reach_.resize(spans_.size());
    uint64_t reach = 0;
    for (size_t i = 0; i < spans_.size(); ++i) reach_[i] = reach = std::max(reach, spans_[i].end);
  }
  // Whether some span taken in holds `at`: the spans starting at or before
  // it reach past it.
  bool holds(uint64_t at) const {
    auto after = std::upper_bound(spans_.begin(), spans_.end(), at,
                                  [](uint64_t value, const Span& span) { return value < span.start; });
    return after != spans_.begin() && reach_[static_cast<size_t>(after - spans_.begin()) - 1] > at;
  }

 private:
  const std::vector<SecretMatch>& found_;
  size_t indexed_ = 0;
  std::vector<Span> spans_;      // starts ascending
  std::vector<uint64_t> reach_;  // the largest end of spans_ up to here
};

// One pass's questions: the findings asked about are those from before the
// pass, taken in at its first question, before the pass adds its own.
class FoundBefore {
 public:
  explicit FoundBefore(FoundSpans& spans) : spans_(spans) {}
  bool holds(uint64_t at) {
    if (!caught_up_) spans_.catch_up();
    caught_up_ = true;
    return spans_.holds(at);
  }

 private:
  FoundSpans& spans_;
  bool caught_up_ = false;
};

// Sorts findings by start, equal starts in the order found.
void sort_by_start(std::vector<SecretMatch>& found) {
  merge_sorted_runs(found, [](const SecretMatch& a, const SecretMatch& b) { return a.start < b.start; });
}

// The core rows, then the provider rows.
const std::vector<const SecretRow*>& secret_rows() {
  static const std::vector<const SecretRow*> rows = [] {
    std::vector<const SecretRow*> all;
    for (const SecretRow& row : kDetectorRows) all.push_back(&row);
    for (const SecretRow& row : provider_secret_rows()) all.push_back(&row);
    return all;
  }();
  return rows;
}

bool is_whole_text_token(const TextScan& scan) {
  std::string_view u = scan.trimmed();
  if (!scan.matches(PatternName::TOKEN_SHAPE, scan.trimmed_subject())) return false;
  if (!has_ascii_digit_and_letter(u) || is_sample_token(u)) return false;
  // A web address without its scheme, a file name, a version, a digest,
  // the name of a resource or a variable's assignment; a wallet's address,
  // a content identifier or an id in its published form.
  if (is_wordy(u) || is_hex_digest(u) || names_a_resource(u) || is_public_identifier(u) ||
      is_named_assignment(u))
    return false;
  if (!(byte_entropy(u) > kTokenMinEntropy)) return false;
  for (PatternName excluded :
       {PatternName::UUID, PatternName::ETH_ADDRESS, PatternName::BTC_ADDRESS, PatternName::UPS_TRACKING}) {
    if (scan.matches(excluded, scan.trimmed_subject())) return false;
  }
  return !iban_valid(u);
}

}  // namespace

const std::vector<SecretDetector>& SECRET_DETECTORS() {
  static const std::vector<SecretDetector> table = [] {
    std::vector<SecretDetector> rows;
    for (const SecretRow* row_pointer : secret_rows()) {
      const SecretRow& row = *row_pointer;
      rows.push_back(SecretDetector{row.name, row.kind, Regex::compile_builtin(row.pattern.text),
                                    compile_gate(row.pattern), row.min_entropy, kVendorConfidence});
    }
    return rows;
  }();
  return table;
}

namespace {

const SecretDetector& jwt_detector() {
  static const SecretDetector& detector = []() -> const SecretDetector& {
    for (const SecretDetector& row : SECRET_DETECTORS()) {
      if (row.name == kJwtRow) return row;
    }
    std::abort();
  }();
  return detector;
}

}  // namespace

const Regex& jwt_pattern() { return jwt_detector().pattern; }

const PatternGate& jwt_gate() { return jwt_detector().gate; }

std::vector<const GatedPattern*> secret_gated_patterns() {
  std::vector<const GatedPattern*> rows;
  for (const SecretRow* row : secret_rows()) rows.push_back(&row->pattern);
  for (const GatedPattern* row : context_secret_gated_patterns()) rows.push_back(row);
  for (const GatedPattern* row : grammar_secret_gated_patterns()) rows.push_back(row);
  rows.push_back(&invisible_marks_gated_pattern());
  rows.push_back(&table_secret_gated_pattern());
  rows.push_back(&page_footer_gated_pattern());
  rows.push_back(&sealed_mapping_gated_pattern());
  return rows;
}

std::vector<const Regex*> secret_pass_patterns() {
  return {&invisible_marks_pattern(), &table_secret_pattern(), &page_footer_pattern(),
          &sealed_mapping_pattern()};
}

namespace {

// Each detector's name with the characters its masks may show, looked up by
// name once per mask: a record of many findings masks thousands. The first
// row of a name decides, as the tables are read in this order.
std::unordered_map<std::string_view, size_t> public_characters_by_name() {
  std::unordered_map<std::string_view, size_t> by_name;
  for (const SecretRow* row : secret_rows()) by_name.emplace(row->name, row->public_characters);
  for (std::string_view hidden : {kAssignedSecret, kHighEntropyToken, kTablePasswordRow, kTableSecretRow})
    by_name.emplace(hidden, 0);
  for (const ContextSecretDetector& row : CONTEXT_SECRET_DETECTORS()) by_name.emplace(row.name, 0);
  for (const ContextSecretDetector& row : GRAMMAR_SECRET_DETECTORS()) by_name.emplace(row.name, 0);
  by_name.emplace(password_assignment_detector().name, 0);
  return by_name;
}

}  // namespace

size_t secret_public_characters(std::string_view detector_name) {
  static const std::unordered_map<std::string_view, size_t> by_name = public_characters_by_name();
  const auto found = by_name.find(detector_name);
  return found == by_name.end() ? kUnknownDetectorPublicCharacters : found->second;
}

double byte_entropy(std::string_view bytes) { return shannon_entropy(bytes); }

std::vector<SecretMatch> detect_secrets(std::string_view text) { return detect_secrets(TextScan(text)); }

namespace {

// Where a block whose opening line ends at `header_end` ends, for the rows
// whose match is that line only.
uint64_t block_end(std::string_view row_name, std::string_view text, size_t header_end) {
  if (row_name == kPrivateKeyRow) return pem_block_end(text, header_end);
  if (row_name == kPuttyKeyRow) return putty_key_end(text, header_end);
  return header_end;
}

bool names_a_password(std::string_view key) {
  for (std::string_view word : {std::string_view("passwd"), std::string_view("password")}) {
    if (key.size() == word.size() &&
        std::equal(key.begin(), key.end(), word.begin(), [](char a, char b) { return (a | 0x20) == b; }))
      return true;
  }
  return false;
}

// Successive matches of a context row in the text. A row that lists its
// own start places is tried only there, on the lines its gate says may
// hold a match, and one that filters its gate's places only at those it
// keeps; the plain search reads the whole text.
template <class Visit>
void search_context_row(const TextScan& scan, const ContextSecretDetector& row, Visit&& visit) {
  if (row.places == nullptr || !scan.fast_paths()) {
    if (row.keep_places != nullptr) {
      scan.for_each(row.pattern, row.gate, scan.whole(), row.keep_places, visit);
    } else {
      scan.for_each(row.pattern, row.gate, scan.whole(), visit);
    }
    return;
  }
  scan.for_each_line_run(row.gate, scan.whole(), [&](const RegexSubject& part, size_t offset) {
    bool go_on = true;
    for_each_from_starts(row.pattern, part, row.places(part.text()), {}, [&](const RegexMatch& m) {
      go_on = visit(m.shifted(offset));
      return go_on;
    });
    return go_on;
  });
}

}  // namespace

std::vector<SecretMatch> find_secrets(const TextScan& scan, bool whole_text_token) {
  std::string_view text = scan.text();
  std::vector<SecretMatch> found;
  const std::vector<SecretDetector>& rows = SECRET_DETECTORS();
  static const GatedRange detector_rows = gated_range(rows);
  scan.for_each_open_row(rows, detector_rows, [&](const SecretDetector& row) {
    if (!scan.may_match(row.gate, scan.whole())) return;
    const bool block = row.name == kPrivateKeyRow || row.name == kPuttyKeyRow;
    scan.for_each(row.pattern, row.gate, scan.whole(), [&](const RegexMatch& m) {
      std::string_view bytes = m.span().of(text);
      if (row.min_entropy > 0 && byte_entropy(bytes) < row.min_entropy) return true;
      if (!block && is_sample_token(bytes)) return true;
      const uint64_t end =
          block ? block_end(row.name, text, m.end()) : blank_cut_end(text, token_run_end(text, m.end()));
      found.push_back(SecretMatch{row.name, row.kind, m.start(), end, row.confidence});
      return true;
    });
  });

  FoundSpans spans(found);
  auto add_context_findings = [&](const ContextSecretDetector& row) {
    if (!scan.may_match(row.gate, scan.whole())) return;
    FoundBefore before(spans);
    search_context_row(scan, row, [&](const RegexMatch& m) {
      Span value = before_next_parameter(text, context_value_span(m));
      // The cheaper question first: on text dense with key words most
      // values of a later row lie inside an earlier row's finding.
      if (value.empty() || before.holds(value.start) || !row.check(text, value)) return true;
      found.push_back(SecretMatch{row.name, row.kind, value.start, value.end, row.confidence});
      return true;
    });
  };
  static const GatedRange context_rows = gated_range(CONTEXT_SECRET_DETECTORS());
  scan.for_each_open_row(CONTEXT_SECRET_DETECTORS(), context_rows, add_context_findings);

  FoundBefore before_assignments(spans);
  scan.for_each(PatternName::ASSIGNED_SECRET, scan.whole(), [&](const RegexMatch& m) {
    Span value = before_next_parameter(text, m.group(2).value_or(Span{}));
    std::string_view bytes = value.of(text);
    if (value.empty() || before_assignments.holds(value.start) || !has_ascii_digit_and_letter(bytes))
      return true;
    if (!(byte_entropy(bytes) > kAssignedMinEntropy)) return true;
    if (is_placeholder_value(bytes) || is_in_colon_joined_name(text, value) ||
        is_marked_as_example(text, value))
      return true;
    // A password is no API key: it takes the password's detector and kind.
    const bool password = names_a_password(m.group(1).value_or(Span{}).of(text));
    found.push_back(SecretMatch{password ? kPasswordAssignment : kAssignedSecret,
                                password ? kSecretOther : kApiKey, value.start, value.end,
                                kAssignedConfidence});
    return true;
  });

  add_context_findings(password_assignment_detector());
  static const GatedRange grammar_rows = gated_range(GRAMMAR_SECRET_DETECTORS());
  scan.for_each_open_row(GRAMMAR_SECRET_DETECTORS(), grammar_rows, add_context_findings);

  if (found.empty() && whole_text_token) {
    std::string_view u = scan.trimmed();
    if (!u.empty() && is_whole_text_token(scan)) {
      uint64_t offset = static_cast<uint64_t>(u.data() - text.data());
      found.push_back(
          SecretMatch{kHighEntropyToken, kSecretOther, offset, offset + u.size(), kTokenConfidence});
    }
  }

  return found;
}

std::vector<SecretMatch> detect_secrets(const TextScan& scan) {
  if (std::optional<std::vector<SecretMatch>> past =
          detect_secrets_past_invisible_marks(scan, detect_secrets))
    return *std::move(past);
  std::vector<SecretMatch> found = find_secrets(scan, true);
  add_wrapped_secrets(scan, found);
  add_secrets_across_page_footers(scan, found);
  // After the wrapped lines: a table's rows are lines of like length, which
  // the wrap pass must not take as one value cut at the edge.
  add_table_secrets(scan, found);
  drop_sealed_values(scan, found);
  sort_by_start(found);
  return found;
}

}  // namespace fenx
