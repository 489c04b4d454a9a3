#pragma once
// One fuzz input through every reading path of the strict JSON reader. Shared
// by the libFuzzer target and the corpus replay test of the regular build.
// Besides not crashing, it checks three properties and aborts when one fails:
// a value that reads writes back to text that reads as the same value; a
// failed read always carries a positioned message; and a reader told that a
// UTF-8 text is valid (which takes the fast paths of requests) reads it as
// a reader that checks it does, to the same value or the same message.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "taxonomy/taxonomy.h"
#include "util/unicode_space.h"

namespace fenx_fuzz {

struct Probe {
  std::string text;
  float f32 = 0.0f;
  double f64 = 0.0;
  uint64_t u64 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  bool flag = false;
  std::vector<std::optional<std::string>> list;
  std::map<std::string, fenx::JsonValue> map;
};

inline fenx::Status read_json(fenx::JsonReader& reader, Probe& p) {
  static const fenx::JsonRecord<Probe> kProbe{"Probe",
                                              {
                                                  fenx::required_field("text", &Probe::text),
                                                  fenx::optional_field("f32", &Probe::f32),
                                                  fenx::optional_field("f64", &Probe::f64),
                                                  fenx::optional_field("u64", &Probe::u64),
                                                  fenx::optional_field("u32", &Probe::u32),
                                                  fenx::optional_field("i64", &Probe::i64),
                                                  fenx::optional_field("flag", &Probe::flag),
                                                  fenx::optional_field("list", &Probe::list),
                                                  fenx::optional_field("map", &Probe::map),
                                              }};
  return fenx::read_record(reader, kProbe, p);
}

[[noreturn]] inline void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "json fuzz property failed: %s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

inline void check_positioned(const fenx::Status& s) {
  if (!s && s.error().find(" at line ") == std::string::npos) fail("message without position", s.error());
}

inline void exercise_json_reader(std::string_view input) {
  fenx::JsonValue value;
  fenx::Status read = fenx::read_json_text(input, value);
  check_positioned(read);
  if (read) {
    for (const std::string& text : {value.to_compact(), value.to_pretty()}) {
      fenx::JsonValue again;
      fenx::Status reread = fenx::read_json_text(text, again);
      if (!reread) fail("written value does not read back", reread.error());
      if (!(again == value)) fail("written value reads back different", text);
    }
  }
  if (fenx::is_valid_utf8(input)) {
    fenx::JsonReader known(input, fenx::JsonReader::ValidUtf8{});
    fenx::JsonValue known_value;
    fenx::Status known_read = known.read_value(known_value);
    if (known_read) known_read = known.finish();
    if (known_read.ok() != read.ok()) fail("a text known valid reads otherwise", input);
    if (read ? !(known_value == value) : known_read.error() != read.error())
      fail("a text known valid reads otherwise", input);
  }
  auto taxonomy = fenx::parse_taxonomy(input);
  if (!taxonomy && taxonomy.error().find(" at line ") == std::string::npos) {
    fail("taxonomy message without position", taxonomy.error());
  }
  std::vector<Probe> probes;
  check_positioned(fenx::read_json_text(input, probes));
  Probe single;
  check_positioned(fenx::read_json_text(input, single));
}

}  // namespace fenx_fuzz
