#pragma once
// The resident classify loop: one JSON request per line of standard input,
// one compact JSON line per request on standard output, flushed at once.
#include <cstdio>
#include <optional>
#include <string>

#include "json/json_reader.h"
#include "pipeline/pipeline.h"
#include "util/result.h"

namespace fenx {

// One request line as read: `kind` is "" when absent.
struct ClassifyRequest {
  std::string kind;
  std::optional<std::string> text;
  std::optional<std::string> path;
  std::optional<bool> label;
};

Status read_json(JsonReader& reader, ClassifyRequest& out);

// Reads one request from a whole line; the error is the reader's message
// with its position ("… at line 1 column 5").
Result<ClassifyRequest> parse_classify_request(const std::string& line);

// The answer for one non-blank request line: a compact record or an error
// object. Fails only when a record cannot be rendered.
std::string answer_classify_request(Pipeline& pipeline, const std::string& line);

Status serve_classify(Pipeline& pipeline, std::FILE* in, std::FILE* out);

}  // namespace fenx
