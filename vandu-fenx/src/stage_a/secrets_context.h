#pragma once
// Secrets that have no shape of their own and are found by what surrounds
// them: the credentials of an HTTP Authorization header, the password in a
// URL or connection string, a password on a command line, and a password
// assigned to a key word. Each row names the detector shown in masks, the
// category it votes for, and the test its value must pass.
#include <string_view>
#include <vector>

#include "stage_a/pattern_gates.h"
#include "util/regex_engine.h"

namespace fenx {

// A row's test of the value span found by its pattern in `text`.
using SecretValueCheck = bool (*)(std::string_view text, Span value);

// For a row that keeps within its lines and whose matches all end in a mark
// found at a bounded distance from their start (the "is" of "X is the
// password"), which starts no word the row could be tried from: the places
// in a run of lines where a match may start, ascending, each once. Every
// match starts at one of them; the row is tried there only.
using SecretStartPlaces = std::vector<size_t> (*)(std::string_view lines);

// For a row whose matches keep within their lines and start where its
// gate's start literals do: drops from those places, ascending, the ones
// where no match can start by what the rest of their line holds.
using SecretPlaceFilter = void (*)(std::string_view text, std::vector<size_t>& places);

struct ContextSecretDetector {
  std::string_view name;
  std::string_view kind;
  Regex pattern;  // the value is the first capture group that took part
  PatternGate gate;
  SecretValueCheck check;
  float confidence = 0.0f;
  SecretStartPlaces places = nullptr;
  SecretPlaceFilter keep_places = nullptr;
};

// A row as written in a table; compile_context_row makes it a detector.
struct ContextRow {
  std::string_view name;
  std::string_view kind;
  GatedPattern pattern;
  SecretValueCheck check;
  float confidence;
  SecretStartPlaces places = nullptr;
  SecretPlaceFilter keep_places = nullptr;
};
ContextSecretDetector compile_context_row(const ContextRow& row);

// The rows searched before the key-word assignments, in order.
const std::vector<ContextSecretDetector>& CONTEXT_SECRET_DETECTORS();
// The password assignment, searched after the key-word assignments so that
// those keep the values they find.
const ContextSecretDetector& password_assignment_detector();

// The rows' patterns, for the census that gates are judged by.
std::vector<const GatedPattern*> context_secret_gated_patterns();

// The value span of a match of a context row: its first group that took part.
Span context_value_span(const RegexMatch& match);

}  // namespace fenx
