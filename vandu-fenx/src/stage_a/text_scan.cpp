/*
 * Prepares one text for pattern matching. The constructor picks a narrowed or plain regex subject
 * according to the gates, takes a gate census unless gates are skipped, and keeps the trimmed part
 * of the same subject. Pattern queries ask a gate before any regex runs. Literal hits are built on
 * first use, and only for the whole text. Derived results such as secrets, structured format, code
 * score and JSON records are computed once on first request and then reused.
 */
#include "stage_a/text_scan.h"

#include <algorithm>
#include <iterator>

#include "stage_a/trim.h"

namespace fenx {

namespace {

RegexSubject whole_subject(std::string_view text, PatternGates parts) {
  return parts.narrowing ? RegexSubject::narrowed(text) : RegexSubject::of(text);
}

// Null when the subject has no narrowed part, as with the plain subject that whole_subject gives
// when narrowing is off.
const NarrowText* narrow_text_of(const RegexSubject& subject) {
  const auto part = subject.narrow_part();
  return part ? part->narrow : nullptr;
}

}  // namespace

// census_ reads whole_ and trimmed_ is a part of whole_, so both need whole_ initialised first;
// with gates skipped the census stays empty.
TextScan::TextScan(std::string_view text, PatternGates gates, Trimming trimming)
    : parts_(gates),
      whole_(whole_subject(text, parts_)),
      census_(parts_ != PatternGates::skipped ? gate_census_of(text, narrow_text_of(whole_)) : GateCensus{}),
      trimmed_(whole_.part(trimming == Trimming::trim ? trim_text(text) : text)) {}

bool TextScan::matches(PatternName name, const RegexSubject& subject) const {
  return matches(named_pattern(name), named_pattern_gate(name), subject);
}

// A gate that rules the subject out gives false at once, and one that decides alone spares the
// regex run.
bool TextScan::matches(const Regex& pattern, const PatternGate& gate, const RegexSubject& subject) const {
  return may_match(gate, subject) && (gate_decided(gate, subject) || pattern.is_match(subject));
}

size_t TextScan::count(PatternName name, const RegexSubject& subject, size_t cap) const {
  return may_match(named_pattern_gate(name), subject) ? named_pattern(name).count_up_to(subject, cap) : 0;
}

const LiteralHits* TextScan::literal_hits(const RegexSubject& subject) const {
  // Caseless patterns can match characters outside ASCII that fold onto
  // ASCII letters, which no literal search sees.
  if (!parts_.gates || !parts_.literal_index || census_.caseless_hazard ||
      subject.text().data() != text().data() || subject.text().size() != text().size())
    return nullptr;
  // Built on the first qualifying call and kept; if it is not served, every call returns null.
  if (!literal_hits_) literal_hits_.emplace(LiteralIndex::of_every_row(), census_);
  return literal_hits_->served() ? &*literal_hits_ : nullptr;
}

// Both inputs must be sorted; a value in both appears once, so {1,3} and {3,4} give {1,3,4}.
std::vector<size_t> TextScan::merged(const std::vector<size_t>& a, const std::vector<size_t>& b) {
  std::vector<size_t> out;
  out.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Computed on the first call and stored, so later calls on this scan return the same vector
// without detecting again.
const std::vector<SecretMatch>& TextScan::secrets() const {
  if (!secrets_) secrets_ = detect_secrets(*this);
  return *secrets_;
}

const std::optional<StructuredFormat>& TextScan::structured() const {
  if (!structured_) structured_ = structured_format(*this);
  return *structured_;
}

unsigned TextScan::code_score() const {
  if (!code_score_) code_score_ = fenx::code_score(*this);
  return *code_score_;
}

bool TextScan::markdown() const {
  if (!markdown_) markdown_ = is_markdown(*this);
  return *markdown_;
}

const std::vector<std::string>& TextScan::value_kinds() const {
  if (!value_kinds_) value_kinds_ = fenx::value_kinds(*this);
  return *value_kinds_;
}

const JsonRecords& TextScan::json_records() const {
  if (!json_records_) json_records_ = fenx::json_records(trimmed());
  return *json_records_;
}

}  // namespace fenx
