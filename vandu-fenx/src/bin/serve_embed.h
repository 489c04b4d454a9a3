#pragma once
// The resident embed loop: one search query per line of standard input, one
// compact vector object per query on standard output, flushed at once.
#include <cstdio>
#include <string>

#include "stage_b/text/text_encoder.h"
#include "util/result.h"

namespace fenx {

// The first failed embedding ends the loop with its error; nothing is
// written for that line.
Status serve_embed(QueryEncoder& encoder, const std::string& model, std::FILE* in, std::FILE* out);

}  // namespace fenx
