#pragma once
// Runs a built program the way a user would: arguments, standard input,
// environment changes and working folder in; exit status and both output
// streams out. Used by the end-to-end tests only.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  std::string executable;
  std::vector<std::string> args;
  std::string stdin_text;
  // When false, standard input is closed (reads see end of input at once).
  bool feed_stdin = true;
  // Variables set (value) or removed (nullopt) for the child only.
  std::map<std::string, std::optional<std::string>> env;
  std::string working_dir;
};

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

ProgramResult run_program(const ProgramRun& run);

}  // namespace testsupport
