#pragma once
// The two votes that recognised text can give on its own: a receipt (keywords
// and prices) and a scanned document (many words covering much of the image).
#include <vector>

#include "record/learned_stages.h"
#include "record/record.h"

namespace fenx {

std::vector<Signal> ocr_signals(const OcrResult& result);

}  // namespace fenx
