#pragma once
// One text prepared for the stage-A detectors. The text road asks several
// detectors about the same text, and they share much: the trimmed text, the
// secret findings, the structured format, the code score, the Markdown test
// and the value kinds. A TextScan computes each of them once, on first ask,
// and lets the detectors skip every pattern whose literals the text does not
// hold (see pattern_gates.h). Results are those of the plain functions.
//
// A TextScan refers to the text it was made from; the text must outlive it.
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage_a/anchored_search.h"
#include "stage_a/literal_index.h"
#include "stage_a/pattern_gates.h"
#include "stage_a/patterns.h"
#include "stage_a/rule_hits_logs.h"
#include "stage_a/secrets.h"
#include "stage_a/value_kinds.h"
#include "util/regex_engine.h"

namespace fenx {

// Which fast paths a scan takes: `used` all of them, `skipped` none (every
// pattern searched plainly). The parts can be turned off one at a time to
// measure what each gains; results are the same whichever are on.
struct PatternGates {
  bool gates = true;      // literal census, gates and shapes
  bool scanners = true;   // hand-written scanners
  bool narrowing = true;  // narrowed form of texts outside ASCII
  // Rows tried only where their literals are (literal_index.h); it needs
  // the gates.
  bool literal_index = true;
  static const PatternGates used;
  static const PatternGates skipped;
  bool operator==(const PatternGates&) const = default;
};
inline constexpr PatternGates PatternGates::used{true, true, true, true};
inline constexpr PatternGates PatternGates::skipped{false, false, false, false};
// `as_given` takes the text as already trimmed (for the functions whose
// callers pass a trimmed text).
enum class Trimming { trim, as_given };

class TextScan {
 public:
  // gates: `skipped` searches every pattern (to check the gates against).
  explicit TextScan(std::string_view text, PatternGates gates = PatternGates::used,
                    Trimming trimming = Trimming::trim);
  TextScan(const TextScan&) = delete;
  TextScan& operator=(const TextScan&) = delete;

  std::string_view text() const { return whole_.text(); }
  std::string_view trimmed() const { return trimmed_.text(); }
  const RegexSubject& whole() const { return whole_; }
  const RegexSubject& trimmed_subject() const { return trimmed_; }
  // A part of the text (or of a copy the caller made of a part of it, as
  // long as its characters are ASCII when the text's are).
  RegexSubject subject(std::string_view part) const { return whole_.part(part); }

  // Whether the scan takes its shortcuts (gates, hand-written scanners);
  // false when every pattern is to be searched plainly.
  bool fast_paths() const { return parts_.scanners; }

  // Whether a pattern with this gate may match the subject at all.
  bool may_match(const PatternGate& gate, const RegexSubject& subject) const {
    return !parts_.gates || (!gate_closed_by_rows(gate, census_) && gate_open(gate, census_, subject.text()));
  }
  // A bound of may_match from the census alone (see gate_open_by_census).
  bool may_match_by_census(const PatternGate& gate, const RegexSubject& subject) const {
    return !parts_.gates ||
           (!gate_closed_by_rows(gate, census_) && gate_open_by_census(gate, census_, subject.text()));
  }
  // Calls visit(row) for each row of a table, in order, that the census
  // leaves open: the others cannot match. `range` is gated_range(rows).
  template <class Rows, class Visit>
  void for_each_open_row(const Rows& rows, const GatedRange& range, Visit&& visit) const {
    if (!parts_.gates || range.first == PatternGate::kNoRow) {
      for (const auto& row : rows) visit(row);
      return;
    }
    const GatedRows& open = census_.open_rows;
    const size_t end = range.first + range.count;
    for (size_t r = range.first == 0 ? open._Find_first() : open._Find_next(range.first - 1); r < end;
         r = open._Find_next(r))
      visit(rows[r - range.first]);
  }
  // Whether, once may_match said yes, the gate is the pattern's answer too.
  bool gate_decided(const PatternGate& gate, const RegexSubject& subject) const {
    return parts_.gates && gate_decides(gate, subject.ascii());
  }

  // Searches through the gates; the subject is the text, or a part of it.
  bool matches(PatternName name, const RegexSubject& subject) const;
  bool matches(const Regex& pattern, const PatternGate& gate, const RegexSubject& subject) const;
  size_t count(PatternName name, const RegexSubject& subject,
               size_t cap = std::numeric_limits<size_t>::max()) const;
  template <class Visit>
  void for_each(PatternName name, const RegexSubject& subject, Visit&& visit) const {
    for_each(named_pattern(name), named_pattern_gate(name), subject, visit);
  }

  // Successive matches of a pattern through its gate; a gate that knows the
  // literals its matches start with (or hold near their start) has the
  // pattern tried only at the places they give, and a gate that knows its
  // pattern keeps within a line has only the lines holding its literals
  // searched. Caseless patterns can match characters outside ASCII that fold
  // onto ASCII letters (U+017F, U+212A), which no literal search sees: such a
  // text is searched whole.
  template <class Visit>
  void for_each(const Regex& pattern, const PatternGate& gate, const RegexSubject& subject,
                Visit&& visit) const {
    for_each(
        pattern, gate, subject, [](std::string_view, std::vector<size_t>&) {}, visit);
  }
  // The same, where the caller knows more of where its pattern can match:
  // keep(text, places) drops from the places a search would try those
  // where no match can start. A plain search reads the whole text.
  template <class Keep, class Visit>
  void for_each(const Regex& pattern, const PatternGate& gate, const RegexSubject& subject, Keep&& keep,
                Visit&& visit) const {
    if (!may_match(gate, subject)) return;
    const LiteralHits* hits = (gate.line_literals || gate.start_literals) ? literal_hits(subject) : nullptr;
    if (hits != nullptr && gate.start_literals) {
      std::vector<size_t> places = hits->starts(*gate.start_literals);
      if (gate.starts_or_line_start) places = merged(places, hits->line_starts(*gate.line_literals));
      keep(subject.text(), places);
      for_each_from_starts(pattern, subject, places, gate.starts_offset, visit);
    } else if (hits != nullptr && gate.line_literals) {
      for_each_on_literal_lines(pattern, subject, hits->ends(*gate.line_literals), visit);
    } else {
      pattern.for_each(subject, visit);
    }
  }

  // The parts of the subject a search through the gate reads when the gate
  // keeps its pattern within the lines holding its literals (see
  // for_each_literal_line_run): search(part, offset) for each run of such
  // lines, false to stop; the whole subject, at offset 0, when the scan has
  // no line search for the gate. Nothing when the gate is closed.
  template <class Search>
  void for_each_line_run(const PatternGate& gate, const RegexSubject& subject, Search&& search) const {
    if (!may_match(gate, subject)) return;
    const LiteralHits* hits = gate.line_literals ? literal_hits(subject) : nullptr;
    if (hits != nullptr) {
      for_each_literal_line_run(subject, hits->ends(*gate.line_literals), search);
    } else {
      search(subject, size_t{0});
    }
  }

  // Shared results, each computed once.
  const std::vector<SecretMatch>& secrets() const;            // of the text as given
  const std::optional<StructuredFormat>& structured() const;  // of the trimmed text
  unsigned code_score() const;                                // of the trimmed text
  bool markdown() const;                                      // of the trimmed text
  const std::vector<std::string>& value_kinds() const;        // of the text
  const JsonRecords& json_records() const;                    // of the trimmed text

 private:
  // Where the literal index's literals occur in the text, found on first
  // need; null where the subject is not the whole text, the index does not
  // serve it or the search is plain.
  const LiteralHits* literal_hits(const RegexSubject& subject) const;
  static std::vector<size_t> merged(const std::vector<size_t>& a, const std::vector<size_t>& b);

  // In this order: the census takes what the narrowed form knows.
  PatternGates parts_;
  RegexSubject whole_;
  GateCensus census_;
  RegexSubject trimmed_;

  mutable std::optional<LiteralHits> literal_hits_;
  mutable std::optional<std::vector<SecretMatch>> secrets_;
  mutable std::optional<std::optional<StructuredFormat>> structured_;
  mutable std::optional<unsigned> code_score_;
  mutable std::optional<bool> markdown_;
  mutable std::optional<std::vector<std::string>> value_kinds_;
  mutable std::optional<JsonRecords> json_records_;
};

}  // namespace fenx
