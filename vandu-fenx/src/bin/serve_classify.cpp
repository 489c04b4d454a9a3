#include "bin/serve_classify.h"

#include <new>

#include "bin/serve_lines.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "pipeline/item_pipeline.h"
#include "record/record_writer.h"

namespace fenx {

namespace {

constexpr std::string_view kRequestOutOfMemory = "request: Cannot allocate memory (os error 12)";

std::string error_object(std::string_view message) {
  std::string out = "{\"error\":";
  append_json_string(out, message);
  out += '}';
  return out;
}

}  // namespace

Status read_json(JsonReader& reader, ClassifyRequest& out) {
  // All four members are optional; `kind` must be a string when given,
  // null counts as absent for the others.
  static const JsonRecord<ClassifyRequest> kRequest{"Req",
                                                    {
                                                        optional_field("kind", &ClassifyRequest::kind),
                                                        optional_field("text", &ClassifyRequest::text),
                                                        optional_field("path", &ClassifyRequest::path),
                                                        optional_field("label", &ClassifyRequest::label),
                                                    }};
  return read_record(reader, kRequest, out);
}

Result<ClassifyRequest> parse_classify_request(const std::string& line) {
  ClassifyRequest request;
  if (Status s = read_json_text(line, request); !s) return std::move(s).take_error();
  return request;
}

std::string answer_classify_request(Pipeline& pipeline, const std::string& line) {
  auto request = parse_classify_request(line);
  if (!request.ok()) return error_object("bad request: " + request.error());
  // The switch is set afresh for every request, so one request's choice
  // never carries over to the next.
  pipeline.options.label = request->label.value_or(pipeline.labeler != nullptr);
  if (request->path) {
    auto record = classify_path(pipeline, *request->path, path_kind_from_text(request->kind));
    if (!record.ok()) return error_object(record.error());
    return write_record_compact(*record);
  }
  if (request->text) {
    auto record = classify_text(pipeline, std::move(*request->text));
    if (!record.ok()) return error_object(record.error());
    return write_record_compact(*record);
  }
  return error_object("request needs `text` or `path`");
}

Status serve_classify(Pipeline& pipeline, std::FILE* in, std::FILE* out) {
  return serve_lines(in, out, [&pipeline](const std::string& line) -> Result<std::string> {
    // The item's own work turns running out of memory into its error; this
    // catches what is left (reading the request, rendering the record), so
    // that one request never ends the loop.
    try {
      return answer_classify_request(pipeline, line);
    } catch (const std::bad_alloc&) {
      return error_object(kRequestOutOfMemory);
    }
  });
}

}  // namespace fenx
