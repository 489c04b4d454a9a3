#pragma once
// A strict JSON reader for the records fenx reads from files, standard input
// and requests. It reads straight from the text (no document tree) so that the
// first problem in document order is the one reported, with its position:
// every message ends in " at line {} column {}" (lines from 1, columns counted
// in bytes from 1; 0 when the line is still empty).
//
// Rules shared by every record:
//   - members in any order; unknown keys are skipped with their whole value;
//   - a record may also be written as an array of its field values in declared
//     order; trailing fields that have defaults may be left off;
//   - "duplicate field `k`" at a key's second occurrence, "missing field `k`"
//     (the first missing in declared order) after the object's closing brace;
//   - "invalid type: {found}, expected {what}", "invalid length {n}, expected
//     struct X with N elements", and the syntax messages ("expected value",
//     "trailing comma", "EOF while parsing a string", ...);
//   - arrays and objects nest at most kJsonMaxDepth deep ("recursion limit
//     exceeded"); only blanks, tabs, CR and LF may follow the value.
//
// Usage: describe each record once, next to its type, and give it a
// read_json overload; lists, optionals and maps of it then work by themselves.
//
//   struct Rule { std::string name; std::vector<std::string> tags; std::optional<float> confidence; };
//
//   Status read_json(JsonReader& reader, Rule& rule) {
//     static const JsonRecord<Rule> kRule{"Rule", {
//         required_field("name", &Rule::name),
//         optional_field("tags", &Rule::tags),              // absent: the member's initial value
//         optional_field("confidence", &Rule::confidence),  // null or absent: nullopt
//     }};
//     return read_record(reader, kRule, rule);
//   }
//
//   std::vector<Rule> rules;
//   Status status = read_json_text(text, rules);   // status.error() holds the message
//
// A field whose value needs its own rule takes a lambda:
//   JsonField<Rule>{"kind", true, [](JsonReader& r, Rule& x) { return r.read_variant(kKindNames,
//   x.kind_index); }}
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_writer.h"
#include "util/result.h"

namespace fenx {

// Arrays and objects may nest this deep; one more level is an error.
inline constexpr size_t kJsonMaxDepth = 128;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}
  // For a text already known to be valid UTF-8, whose strings then need no
  // check of their own.
  struct ValidUtf8 {};
  JsonReader(std::string_view text, ValidUtf8) : text_(text), valid_utf8_(true) {}

  // First byte of the next value after white space; nullopt at the end.
  std::optional<char> peek();

  // Scalars. A value of another type gives "invalid type: {found}, expected
  // {expected}"; syntax errors inside the value are reported as such.
  Status read_string(std::string& out, std::string_view expected = "a string");
  Status read_bool(bool& out);
  // Any JSON number, converted to the nearest 32-bit float.
  Status read_f32(float& out);
  Status read_f64(double& out);
  Status read_u64(uint64_t& out, std::string_view expected = "u64");
  Status read_u32(uint32_t& out);
  Status read_i64(int64_t& out);
  // True (and nothing consumed) when the next value is the literal null.
  bool next_is_null();
  Status read_null();
  // Any value; duplicate keys keep the last.
  Status read_value(JsonValue& out);
  Status skip_value();

  // An enumeration written as one of `names` or as an object with exactly one
  // member named so whose value is null ({"image": null}). Sets the index
  // into `names`. Unknown names: "unknown variant `{}`, expected ...".
  Status read_variant(std::span<const std::string_view> names, size_t& index);

  // Arrays: begin_array consumes "[" (another value: invalid type with
  // `expected`); then call next_element before every element: true when an
  // element follows, false once the closing "]" has been consumed.
  Status begin_array(std::string_view expected);
  Result<bool> next_element();

  // Objects: begin_object consumes "{"; next_key reads the next member's key
  // (true) or consumes the closing "}" (false). After a key, call
  // expect_colon, then read or skip the member's value.
  Status begin_object(std::string_view expected);
  Result<bool> next_key(std::string& key);
  Status expect_colon();

  // After the top-level value: only white space may remain.
  Status finish();

  // `message` with the position of the last byte read.
  Error error(std::string_view message) const;
  // "invalid type: ..." for the next value, which is read to describe it.
  Error invalid_type(std::string_view expected);

 private:
  struct Number {
    enum class Kind { unsigned_integer, negative_integer, floating } kind = Kind::floating;
    uint64_t u = 0;
    int64_t i = 0;
    double d = 0.0;
    std::string_view text;
  };

  void skip_space();
  Error error_at(size_t consumed, std::string_view message) const;
  // The byte at the read position is the culprit.
  Error peek_error(std::string_view message) const;
  Error eof_value() const;
  Status enter_container();
  void leave_container() { containers_.pop_back(); }
  Status parse_string(std::string& out);
  Status parse_escaped_string(std::string& out, size_t first_stop);
  Status parse_number(Number& out);
  Status parse_literal(std::string_view word);
  Result<std::string> describe_next();
  static std::string describe(const Number& n);
  Status read_value_at(JsonValue* out);

  std::string_view text_;
  bool valid_utf8_ = false;
  size_t pos_ = 0;
  // One entry per open array or object: whether no element was seen yet.
  std::vector<bool> containers_;
};

template <class T>
struct JsonField {
  std::string_view key;
  bool required = false;
  std::function<Status(JsonReader&, T&)> read;
};

// A record's description: its name for messages ("struct {name}") and its
// fields in declared order, which is also their order in the array form.
template <class T>
struct JsonRecord {
  std::string_view name;
  std::vector<JsonField<T>> fields;
};

// ---- value readers: overload read_json for your own records ----

inline Status read_json(JsonReader& r, std::string& out) { return r.read_string(out); }
inline Status read_json(JsonReader& r, bool& out) { return r.read_bool(out); }
inline Status read_json(JsonReader& r, float& out) { return r.read_f32(out); }
inline Status read_json(JsonReader& r, double& out) { return r.read_f64(out); }
inline Status read_json(JsonReader& r, uint64_t& out) { return r.read_u64(out); }
inline Status read_json(JsonReader& r, uint32_t& out) { return r.read_u32(out); }
inline Status read_json(JsonReader& r, int64_t& out) { return r.read_i64(out); }
inline Status read_json(JsonReader& r, JsonValue& out) { return r.read_value(out); }

template <class T>
Status read_json(JsonReader& r, std::vector<T>& out) {
  out.clear();
  if (Status s = r.begin_array("a sequence"); !s) return s;
  while (true) {
    Result<bool> more = r.next_element();
    if (!more) return std::move(more).take_error();
    if (!*more) return {};
    T item{};
    if (Status s = read_json(r, item); !s) return s;
    out.push_back(std::move(item));
  }
}

// null reads as nothing.
template <class T>
Status read_json(JsonReader& r, std::optional<T>& out) {
  if (r.next_is_null()) {
    out.reset();
    return r.read_null();
  }
  T value{};
  if (Status s = read_json(r, value); !s) return s;
  out = std::move(value);
  return {};
}

// An object with free keys; a repeated key keeps the last value.
template <class T>
Status read_json(JsonReader& r, std::map<std::string, T>& out) {
  out.clear();
  if (Status s = r.begin_object("a map"); !s) return s;
  std::string key;
  while (true) {
    Result<bool> more = r.next_key(key);
    if (!more) return std::move(more).take_error();
    if (!*more) return {};
    if (Status s = r.expect_colon(); !s) return s;
    T value{};
    if (Status s = read_json(r, value); !s) return s;
    out.insert_or_assign(key, std::move(value));
  }
}

template <class T, class M>
JsonField<T> required_field(std::string_view key, M T::*member) {
  return JsonField<T>{key, true, [member](JsonReader& r, T& out) { return read_json(r, out.*member); }};
}

template <class T, class M>
JsonField<T> optional_field(std::string_view key, M T::*member) {
  return JsonField<T>{key, false, [member](JsonReader& r, T& out) { return read_json(r, out.*member); }};
}

namespace json_detail {
std::string struct_name(std::string_view name);
std::string struct_with_elements(std::string_view name, size_t fields);
std::string duplicate_field(std::string_view key);
std::string missing_field(std::string_view key);
std::string invalid_length(size_t present, std::string_view expected);
}  // namespace json_detail

// Reads `out` in object or array form. Fields absent from the input keep the
// values `out` already holds, so initialise it with the defaults.
template <class T>
Status read_record(JsonReader& r, const JsonRecord<T>& record, T& out) {
  const std::optional<char> start = r.peek();
  const auto& fields = record.fields;
  if (start == '[') {
    if (Status s = r.begin_array(""); !s) return s;
    for (size_t i = 0; i < fields.size(); ++i) {
      Result<bool> more = r.next_element();
      if (!more) return std::move(more).take_error();
      if (!*more) {
        for (size_t j = i; j < fields.size(); ++j) {
          if (fields[j].required) {
            return r.error(json_detail::invalid_length(
                i, json_detail::struct_with_elements(record.name, fields.size())));
          }
        }
        return {};
      }
      if (Status s = fields[i].read(r, out); !s) return s;
    }
    // More elements than fields: count them all for the message.
    size_t present = fields.size();
    while (true) {
      Result<bool> more = r.next_element();
      if (!more) return std::move(more).take_error();
      if (!*more) break;
      if (Status s = r.skip_value(); !s) return s;
      ++present;
    }
    if (present == fields.size()) return {};
    return r.error(
        json_detail::invalid_length(present, json_detail::struct_with_elements(record.name, fields.size())));
  }
  if (start != '{') return r.invalid_type(json_detail::struct_name(record.name));
  if (Status s = r.begin_object(""); !s) return s;
  std::vector<bool> seen(fields.size(), false);
  std::string key;
  while (true) {
    Result<bool> more = r.next_key(key);
    if (!more) return std::move(more).take_error();
    if (!*more) break;
    size_t index = fields.size();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].key == key) {
        index = i;
        break;
      }
    }
    if (index < fields.size() && seen[index]) return r.error(json_detail::duplicate_field(key));
    if (Status s = r.expect_colon(); !s) return s;
    if (index == fields.size()) {
      if (Status s = r.skip_value(); !s) return s;
      continue;
    }
    seen[index] = true;
    if (Status s = fields[index].read(r, out); !s) return s;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return r.error(json_detail::missing_field(fields[i].key));
  }
  return {};
}

// Reads one whole JSON text into `out`: the value, then only white space.
template <class T>
Status read_json_text(std::string_view text, T& out) {
  JsonReader reader(text);
  if (Status s = read_json(reader, out); !s) return s;
  return reader.finish();
}

}  // namespace fenx
