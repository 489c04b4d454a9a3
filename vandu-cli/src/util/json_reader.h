#pragma once
// A strict JSON reader for what `vandu` reads back: the configuration file
// and the list columns of the vault. Unlike a forgiving reader it keeps
// repeated object members (so callers can refuse them), refuses a byte-order
// mark, trailing text, invalid UTF-8 and lone surrogate escapes, and limits
// nesting depth. Numbers keep their kind so callers can refuse fractions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandu {

// An object member. A type of its own rather than a std::pair: a pair may
// not be instantiated while JsonValue is still incomplete.
struct JsonMember;

struct JsonValue {
  enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };

  Type type = Type::Null;
  bool boolean = false;
  // Numbers: `is_integer` when written without fraction or exponent;
  // `unsigned_value` is set for a non-negative integer within 64 bits.
  bool is_integer = false;
  std::optional<uint64_t> unsigned_value;
  std::string string;
  std::vector<JsonValue> elements;
  std::vector<JsonMember> members;  // in text order, repeats kept

  bool is(Type t) const { return type == t; }
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

inline constexpr std::size_t kJsonMaxDepth = 128;

// The one JSON value that `text` holds (white space around it allowed), or
// none when the text is not exactly that.
std::optional<JsonValue> parse_json_strict(std::string_view text);

}  // namespace vandu
