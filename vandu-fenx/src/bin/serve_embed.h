#pragma once
// The resident embed loop: one search query per line of standard input, one
// compact vector object per query on standard output, flushed at once.
#include <cstdio>
#include <string>

#include "stage_b/text/text_encoder.h"
#include "util/result.h"

namespace fenx {

// Reads queries from the file descriptor `in_fd`. The first failed embedding
// ends the loop with its error; nothing is written for that line. A line
// that is not UTF-8 is answered with a "bad request: {}" error object.
Status serve_embed(QueryEncoder& encoder, const std::string& model, int in_fd, std::FILE* out);

}  // namespace fenx
