/*
 * Reads config.json from the state folder into Capabilities with the strict JSON reader.
 * read_record maps a record, written as an object or as an array of values, onto field indexes,
 * and a per-field callback checks and stores each value. parse_config applies it at the top level
 * and read_capabilities one level down. load_config returns the defaults whenever the folder, the
 * file, the read or the parse fails.
 */
#include "app/config.h"

#include <array>
#include <fstream>
#include <sstream>

#include "util/json_reader.h"
#include "vault/folders.h"

namespace vandu {
namespace {

// Fills `fields` (in declaration order) from an object or an array value.
// Object members not named in `names` are skipped; each named one at most once.
template <std::size_t N, class Read>
bool read_record(const JsonValue& value, const std::array<std::string_view, N>& names, Read read_field) {
  if (value.is(JsonValue::Type::Array)) {
    // An array longer than the field count is rejected; a shorter one leaves the later fields at
    // their defaults, so [true] sets only allow_delete.
    if (value.elements.size() > N) return false;
    for (std::size_t i = 0; i < value.elements.size(); ++i)
      if (!read_field(i, value.elements[i])) return false;
    return true;
  }
  if (!value.is(JsonValue::Type::Object)) return false;
  // seen rejects a repeated named key, such as two allow_delete members, even when both have the
  // same value.
  std::array<bool, N> seen{};
  for (const auto& [key, member] : value.members) {
    for (std::size_t i = 0; i < N; ++i) {
      if (key != names[i]) continue;
      if (seen[i]) return false;
      seen[i] = true;
      if (!read_field(i, member)) return false;
    }
  }
  return true;
}

bool read_capabilities(const JsonValue& value, Capabilities& out) {
  static constexpr auto kNames = std::to_array<std::string_view>({"allow_delete", "allow_purge"});
  return read_record(value, kNames, [&](std::size_t field, const JsonValue& member) {
    if (!member.is(JsonValue::Type::Bool)) return false;
    (field == 0 ? out.allow_delete : out.allow_purge) = member.boolean;
    return true;
  });
}

}  // namespace

std::optional<Config> parse_config(std::string_view text) {
  const auto document = parse_json_strict(text);
  if (!document) return std::nullopt;
  static constexpr auto kNames = std::to_array<std::string_view>({"capabilities"});
  Config config;
  // The only field is capabilities, so the index is not needed.
  const bool ok = read_record(*document, kNames, [&](std::size_t, const JsonValue& member) {
    return read_capabilities(member, config.capabilities);
  });
  if (!ok) return std::nullopt;
  return config;
}

Capabilities load_config() {
  const auto dir = state_dir();
  if (!dir) return {};
  std::ifstream file(*dir / kConfigFileName, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  // bad() catches a read error partway through, so a partly read file is not parsed.
  if (file.bad()) return {};
  const auto config = parse_config(text.str());
  return config ? config->capabilities : Capabilities{};
}

}  // namespace vandu
