#pragma once
// The reports of compilers, type checkers and linters: a line that names a
// file and a place in it, then the finding's level ("main.c:12:5: error:",
// "src/app.ts(12,5): error TS2304:", "Main.java:5: warning:"), or Rust's
// "error[E0382]: ..." with its " --> src/main.rs:5:20" line. Such a report
// quotes the program's lines; it is still the build's log.
#include <string_view>

namespace fenx {

// Every line, two or more, is one tool's message at a level: "npm ERR!
// code ENOENT", "dpkg: error processing package x".
bool is_tool_messages(std::string_view trimmed);

// Called with a trimmed text: some of its lines are diagnostic lines, one
// in four lines at least (each finding quotes the program's lines).
bool is_build_report(std::string_view trimmed);

}  // namespace fenx
