#pragma once
// Typed access to the members of a component object, with the defaults that
// apply when a member is absent or null.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json.h"
#include "util/result.h"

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

// One row of a component table: the "type" a tokenizer file names and how
// to build that component from its object.
template <class Component>
struct ComponentMaker {
  std::string_view type;
  Result<std::unique_ptr<Component>> (*make)(const JsonValue&);
};

// The component an object describes, built from the table; null means none.
// `what` names the kind in messages ("decoder", "normalizer", ...).
template <class Component, size_t N>
Result<std::unique_ptr<Component>> make_component(const JsonValue& v,
                                                  const ComponentMaker<Component> (&makers)[N],
                                                  std::string_view what) {
  if (v.is_null()) return std::unique_ptr<Component>();
  if (!v.is_object()) return make_error("a " + std::string(what) + " must be an object");
  std::string_view type = component_type(v);
  for (const auto& m : makers)
    if (m.type == type) return m.make(v);
  return make_error("unknown " + std::string(what) + " type \"" + std::string(type) + "\"");
}

}  // namespace fenx::tok
