#pragma once
// Credential detection: well-known service tokens by their published shapes,
// JSON Web Tokens, PEM private-key blocks, secrets known by their
// surroundings (Authorization headers, passwords in URLs and on command
// lines, see secrets_context.h), values assigned to key words such as
// `password`, and a text that is one random-looking token as a whole.
// Documented example keys, placeholders and environment look-ups are not
// secrets and are not reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stage_a/pattern_gates.h"
#include "util/regex_engine.h"

namespace fenx {

class TextScan;

// One finding. Spans are byte offsets into the analysed text, [start, end).
// The name and kind are views of the detector tables' own texts, which live
// as long as the process: a finding is copied as a few words, which on a
// text of one assignment every dozen bytes is most of what finding it costs.
struct SecretMatch {
  std::string_view name;  // detector name, shown in masks and vote notes
  std::string_view kind;  // "api_key" or "secret_other"
  uint64_t start = 0;
  uint64_t end = 0;
  float confidence = 0.0f;
  bool operator==(const SecretMatch&) const = default;
};

struct SecretDetector {
  std::string_view name;
  std::string_view kind;
  Regex pattern;
  PatternGate gate;
  double min_entropy = 0.0;  // 0: no entropy test
  float confidence = 0.0f;
};

// The detector rows in table order, compiled together on first use.
const std::vector<SecretDetector>& SECRET_DETECTORS();

// The `jwt` row's pattern and gate, also used on their own (without the
// entropy test).
const Regex& jwt_pattern();
const PatternGate& jwt_gate();

// The detector rows' patterns, for the census that gates are judged by
// (gated_patterns.h) and for tests.
std::vector<const GatedPattern*> secret_gated_patterns();
// The patterns of the passes after the rows (invisible characters, tables,
// page footers, sealed secrets), compiled, for tests.
std::vector<const Regex*> secret_pass_patterns();

// How many leading characters of a finding by this detector a mask may show:
// the service's published prefix, which holds no secret byte. Detectors that
// find a value by its surroundings (a key word, a header, a URL) show none.
// A name no detector has keeps the general rule of four characters.
inline constexpr size_t kUnknownDetectorPublicCharacters = 4;
size_t secret_public_characters(std::string_view detector_name);

// Shannon entropy in bits per byte (0..8) of the bytes; 0 for no bytes.
double byte_entropy(std::string_view bytes);

// The findings of the detectors on the text as given, in the order found;
// the whole-text token only when `whole_text_token` is set. detect_secrets
// adds the secrets that a line break splits, and sorts.
std::vector<SecretMatch> find_secrets(const TextScan& scan, bool whole_text_token);

// All findings in the text as given (not trimmed), sorted by start; equal
// starts keep table order, then assignments. Never fails.
std::vector<SecretMatch> detect_secrets(std::string_view text);
// The same for a prepared text (its whole text, not the trimmed one).
std::vector<SecretMatch> detect_secrets(const TextScan& scan);

}  // namespace fenx
