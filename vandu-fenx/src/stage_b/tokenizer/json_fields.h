#pragma once
// Typed access to the members of a component object, with the defaults that
// apply when a member is absent or null.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json.h"
#include "result.h"

namespace fenx::tok {

Result<bool> field_bool(const JsonValue& obj, std::string_view key, bool fallback);
Result<uint32_t> field_u32(const JsonValue& obj, std::string_view key, uint32_t fallback);
Result<std::string> field_string(const JsonValue& obj, std::string_view key, std::string_view fallback);
// Absent or null gives nullopt.
Result<std::optional<std::string>> field_optional_string(const JsonValue& obj, std::string_view key);
// A member that must hold a single character.
Result<char32_t> field_char(const JsonValue& obj, std::string_view key, char32_t fallback);
// The "type" member of a component.
std::string_view component_type(const JsonValue& obj);

}  // namespace fenx::tok
