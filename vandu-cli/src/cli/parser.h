#pragma once
// The table-driven command-line parser. It reads the words after the program
// name against the definition of command_table.h and yields either the parsed
// command or an early exit: help or version (standard output, status 0), or a
// usage error (standard error, status 2). Early-exit texts are always plain.
//
// Rules: global flags stand before or after the command name; a long option
// takes its value as the next word or after "="; short flags cluster ("-vq",
// "-vv"); any word beginning with "-" (other than "-" itself) is an option, so
// a value beginning with "-" is attached with "=" or, for positionals,
// follows a lone "--".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_table.h"

namespace vandu::cli {

struct GlobalArgs {
  bool json = false;
  bool ndjson = false;
  bool quiet = false;
  uint8_t verbose = 0;  // saturates at 255
  bool dry_run = false;
  bool yes = false;
};

// The values of one command's arguments, keyed by the argument id of the
// table. Defaults of the table are already filled in.
class ParsedArgs {
 public:
  // First value of an argument, or "" when absent.
  std::string text(std::string_view id) const;
  std::optional<std::string> optional_text(std::string_view id) const;
  std::vector<std::string> list(std::string_view id) const;
  bool flag(std::string_view id) const;
  // An UnsignedSize argument (validated by the parser); 0 when absent.
  uint64_t size(std::string_view id) const;

  void add_value(std::string_view id, std::string value);
  void set_flag(std::string_view id);
  bool has(std::string_view id) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

struct ParsedCli {
  GlobalArgs globals;
  CommandId command;
  ParsedArgs args;
};

struct ParseExit {
  int status = 0;
  bool to_stdout = false;
  std::string text;      // what the parser prints
  std::string message;   // a usage error's own message, without usage and hint ("" otherwise)
  bool version = false;  // the text is the version line, not help or an error
};

using ParseOutcome = std::variant<ParsedCli, ParseExit>;

// `words` excludes the program name.
ParseOutcome parse_command_line(const std::vector<std::string>& words);

// The global flags among `words` (up to a lone "--"), read without parsing,
// so that a usage error can still be reported in the output mode asked for.
GlobalArgs requested_globals(const std::vector<std::string>& words);

// Reads an unsigned size: decimal digits with an optional leading "+".
std::optional<uint64_t> parse_unsigned_size(std::string_view text);

}  // namespace vandu::cli
