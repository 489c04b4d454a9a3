#pragma once
// Stage A's votes on the category of a text: at most one per rule group
// (secret, url, tracking, one-time code, structured, log, code, prose), in
// that order, all of stage A-text.
#include <string_view>
#include <vector>

#include "record/record.h"

namespace fenx {

// weight scales most scores: 1 for typed and extracted text, 0.5 for OCR.
std::vector<Signal> rule_hits(std::string_view text, float weight);

class TextScan;
// The same for a prepared text.
std::vector<Signal> rule_hits(const TextScan& scan, float weight);

}  // namespace fenx
