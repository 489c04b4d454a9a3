#include "bin/serve_classify.h"

#include <cstdio>
#include <new>
#include <vector>

#include "bin/serve_lines.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "pipeline/item_pipeline.h"
#include "platform/process.h"
#include "record/record_writer.h"

namespace fenx {

namespace {

constexpr std::string_view kRequestOutOfMemory = "request: Cannot allocate memory (os error 12)";

}  // namespace

std::string error_object(std::string_view message) {
  std::string out = "{\"error\":";
  append_json_string(out, message);
  out += '}';
  return out;
}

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

Result<ClassifyRequest> parse_classify_request(std::string_view line) {
  ClassifyRequest request;
  // The loop refuses a line that is not UTF-8 before it gets here, so its
  // strings need no check of their own.
  JsonReader reader(line, JsonReader::ValidUtf8{});
  if (Status s = read_json(reader, request); !s) return std::move(s).take_error();
  if (Status s = reader.finish(); !s) return std::move(s).take_error();
  return request;
}

void show_warnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
}

std::string answer_classify_request(Pipeline& pipeline, std::string_view line) {
  auto request = parse_classify_request(line);
  if (!request.ok()) return error_object("bad request: " + request.error());
  // The switch is set afresh for every request, so one request's choice
  // never carries over to the next.
  pipeline.options.label = request->label.value_or(pipeline.labeler != nullptr);
  Result<ClassifiedItem> item = make_error("request needs `text` or `path`");
  if (request->path)
    item = classify_path(pipeline, *request->path, path_kind_from_text(request->kind));
  else if (request->text)
    item = classify_text(pipeline, std::move(*request->text));
  if (!item.ok()) return error_object(item.error());
  show_warnings(item->warnings);
  return write_record_compact(item->record);
}

std::string refuse_classify_line(std::string_view problem) {
  return error_object("bad request: " + std::string(problem));
}

// Requests come one after another, most of a similar size: the memory of one
// serves the next.
constexpr size_t kHeapKeptBetweenRequests = 64u * 1024 * 1024;

Status serve_classify(Pipeline& pipeline, int in_fd, std::FILE* out) {
  platform::keep_freed_heap_for_reuse(kHeapKeptBetweenRequests);
  const LineAnswer answer = [&pipeline](std::string_view line) -> Result<std::string> {
    // The item's own work turns running out of memory into its error; this
    // catches what is left (reading the request, rendering the record), so
    // that one request never ends the loop.
    try {
      return answer_classify_request(pipeline, line);
    } catch (const std::bad_alloc&) {
      return error_object(kRequestOutOfMemory);
    }
  };
  return serve_lines(in_fd, out, answer, refuse_classify_line);
}

}  // namespace fenx
