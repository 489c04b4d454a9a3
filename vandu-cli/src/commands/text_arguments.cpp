/*
 * Builds views of each argument's values and returns a usage error naming the first argument, in
 * the order given, with a value that is not valid UTF-8. The views point into the caller's
 * strings, which must outlive the check.
 */
#include "commands/text_arguments.h"

#include "util/text.h"

namespace vandu {

TextArgument::TextArgument(std::string_view name, const std::string& value) : name(name), values{value} {}

// An absent optional adds no value, so that argument always passes.
TextArgument::TextArgument(std::string_view name, const std::optional<std::string>& value) : name(name) {
  if (value) values.push_back(*value);
}

TextArgument::TextArgument(std::string_view name, const std::vector<std::string>& values)
    : name(name), values(values.begin(), values.end()) {}

Status require_utf8(std::initializer_list<TextArgument> arguments) {
  for (const TextArgument& argument : arguments)
    for (std::string_view value : argument.values)
      if (!is_valid_utf8(value))
        return exit_error(kExitUsage, std::string(argument.name) + " is not valid UTF-8");
  return {};
}

}  // namespace vandu
