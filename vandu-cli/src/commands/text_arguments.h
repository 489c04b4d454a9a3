#pragma once
// Arguments reach the program as bytes. Text that is not UTF-8 would be
// stored as a row that cannot be read back, edited or removed, written into
// an audit line or a JSON answer that cannot hold it, or searched for as
// something no item holds; so every argument that a command uses as text
// (not as a path to open) is refused, as standard input is, with exit
// status 2 and the argument's name: "--title is not valid UTF-8".
//
//   if (Status ok = require_utf8({{"UID", args.uid}, {"--title", args.title}}); !ok) return ok;
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace vandu {

// One argument as the command got it: its name in the help, and its value,
// values or none.
struct TextArgument {
  TextArgument(std::string_view name, const std::string& value);
  TextArgument(std::string_view name, const std::optional<std::string>& value);
  TextArgument(std::string_view name, const std::vector<std::string>& values);

  std::string_view name;
  std::vector<std::string_view> values;
};

// The first argument, in the order given, that is not valid UTF-8 fails the
// command with status 2 and "{name} is not valid UTF-8".
Status require_utf8(std::initializer_list<TextArgument> arguments);

}  // namespace vandu
