#pragma once
// Log text beyond the ISO and syslog stamps of the rule hits: the stamps of
// the other common log forms (access logs, Android, Kubernetes, kernel
// rings, Redis, web servers' error logs, lines that a program or a
// container's name begins), their level words as those forms write them,
// stack traces of many languages, and log records written as JSON lines.
#include <cstddef>
#include <string_view>

namespace fenx {

struct LogLines {
  size_t lines = 0;    // the text's line count (at least 1)
  size_t stamped = 0;  // lines that hold a time stamp near their start
  // Some stamped line gives a level word, its source process or its
  // request, or is a kernel ring's line.
  bool leveled = false;
  bool stack_trace = false;  // see is_stack_trace
};

// Called with a trimmed text, in one walk of its lines. Without `clocks`
// the text is known to hold no two digits, a colon and two digits, so only
// a kernel ring's stamp is looked for.
LogLines log_lines(std::string_view trimmed, bool clocks = true);
// At least two frames of a call stack (Java, .NET, JavaScript, Python,
// Ruby, PHP, Go, Rust), or one below the line of an exception.
bool is_stack_trace(std::string_view trimmed);
// Whether every line (blank ones aside) of a trimmed text is a JSON object
// of one line, and how many such lines there are: what the two tests below
// read, each line parsed once for both.
struct JsonRecords {
  bool every_line_an_object = false;
  size_t lines = 0;
};
JsonRecords json_records(std::string_view trimmed);
// Every line is a JSON object of one line whose members give a time and a
// level or a message.
bool is_json_log(std::string_view trimmed);
bool is_json_log(std::string_view trimmed, const JsonRecords& records);
// Every line, and there are two or more, is a JSON object of one line
// (JSON Lines).
bool is_json_lines(std::string_view trimmed);
bool is_json_lines(const JsonRecords& records);

}  // namespace fenx
