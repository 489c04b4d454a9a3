#pragma once
// The resident classify loop: one JSON request per line of standard input,
// one compact JSON line per request on standard output, flushed at once.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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

// Reads one request from a whole line, which must be UTF-8; the error is
// the reader's message with its position ("… at line 1 column 5").
Result<ClassifyRequest> parse_classify_request(std::string_view line);

// The answer for one non-blank request line: a compact record or an error
// object. The item's warnings go to standard error as "warning: {}".
std::string answer_classify_request(Pipeline& pipeline, std::string_view line);

// The answer for a line that is no request at all (bytes that are not
// UTF-8, a line too long to hold): a "bad request: {}" error object.
std::string refuse_classify_line(std::string_view problem);

// {"error": message}, written by the JSON writer.
std::string error_object(std::string_view message);

// Reads requests from the file descriptor `in_fd` until end of input.
Status serve_classify(Pipeline& pipeline, int in_fd, std::FILE* out);

}  // namespace fenx
