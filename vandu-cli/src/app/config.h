#pragma once
// The user's configuration file "config.json" in the state folder: the
// deletion capabilities. Read only, never written. A missing, unreadable or
// malformed file grants nothing and prints nothing.
//
// Accepted forms: {"capabilities": {"allow_delete": true, "allow_purge": false}},
// or a record as the array of its member values in declaration order
// ({"capabilities": [true, false]}, [[true]], [{"allow_delete": true}]).
// A missing member takes its default (false); other members are skipped;
// a repeated member, a non-boolean capability, a byte-order mark or trailing
// text makes the whole file grant nothing.
#include <optional>
#include <string_view>

namespace vandu {

inline constexpr std::string_view kConfigFileName = "config.json";

struct Capabilities {
  bool allow_delete = false;  // rm and tag-rm granted without a per-call flag
  bool allow_purge = false;   // purge granted without a per-call flag
};

struct Config {
  Capabilities capabilities;
};

// The configuration text read as a Config, or none when it does not parse.
std::optional<Config> parse_config(std::string_view text);

// The capabilities in force; never fails.
Capabilities load_config();

}  // namespace vandu
