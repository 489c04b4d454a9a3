#pragma once
// Runs a built program in a new session whose controlling terminal is a fresh
// pseudo-terminal, as a program started from a terminal window would be: for
// prompts read from the terminal and requests written to it. Standard output
// and standard error go to two pipes. Used by the end-to-end tests only.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct TerminalProgramRun {
  std::string executable;
  std::vector<std::string> args;
  // Variables set (value) or removed (nullopt) for the child only.
  std::map<std::string, std::optional<std::string>> env;
  // Bytes already waiting in the terminal's input when the program starts.
  std::string typed;
  // Standard input is the terminal when true, else /dev/null.
  bool stdin_is_terminal = true;
  // A raw terminal passes what the program writes unchanged (no "\r" added)
  // and echoes nothing typed.
  bool raw = false;
};

struct TerminalProgramResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  std::string terminal;  // what reached the terminal: the program's writes, and echo unless raw
};

// Waiting is bounded: a program still running after `timeout_ms` is killed.
TerminalProgramResult run_on_terminal(const TerminalProgramRun& run, int timeout_ms = 60000);

}  // namespace testsupport
