#pragma once
// JSON output with a byte-stable layout.
//
//   JsonEmitter   streams one JSON text in compact or pretty layout; fixed-layout
//                 records (the classification record, reports) drive it member by
//                 member so their keys come out in the record's own order.
//   JsonValue     a value built at run time (embed, label, prune, tags outputs);
//                 object keys are kept sorted byte-wise and numbers are doubles or
//                 64-bit integers.
//
// Layouts: compact has no blanks or line ends at all; pretty indents two spaces
// per level with every member and element on its own line and ": " after keys;
// empty objects and arrays print "{}" and "[]". Neither adds a final newline.
//
//   JsonValue out = JsonValue::object();
//   out.set("model", "m");
//   out.set("vec", JsonValue::array_of_f32(values));   // widened exactly to double
//   std::cout << out.to_pretty() << '\n';
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace fenx {

// Shortest decimal digits that read back as the same value. Plain notation
// when the exponent of the leading digit is within -6..12 (whole numbers get
// ".0"), otherwise d[.ddd]e±X. Not finite: "null".
std::string format_json_f32(float value);
std::string format_json_f64(double value);

// Shortest round-trip digits in plain notation without exponent, and whole
// numbers without a decimal point ("0.5", "1", "0.0000001"); for texts that
// quote a threshold. Infinities are "inf"/"-inf", NaN "NaN".
std::string format_plain_f32(float value);

// Appends `text` as a quoted JSON string: \" \\ \b \t \n \f \r, other control
// characters as \u00xx, everything else (including "/" and non-ASCII) raw.
void append_json_string(std::string& out, std::string_view text);

enum class JsonLayout { compact, pretty };

class JsonEmitter {
 public:
  explicit JsonEmitter(JsonLayout layout) : layout_(layout) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Inside an object: writes the member's key; exactly one value must follow.
  void key(std::string_view name);

  void string_value(std::string_view text);
  void f32_value(float value);
  void f64_value(double value);
  void u64_value(uint64_t value);
  void i64_value(int64_t value);
  void bool_value(bool value);
  void null_value();

  JsonLayout layout() const { return layout_; }
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  // Separator and indentation before a member key or an array element.
  void before_item();
  // Before any value: array elements need their separator; member values
  // already had it written with the key.
  void before_value();
  void newline_and_indent(size_t depth);

  struct Frame {
    bool is_object = false;
    size_t items = 0;
  };
  JsonLayout layout_;
  std::string out_;
  std::vector<Frame> stack_;
  bool after_key_ = false;
};

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  // Kept sorted by key (byte-wise); one entry per key.
  using Object = std::vector<std::pair<std::string, JsonValue>>;

  JsonValue() = default;  // null
  JsonValue(std::nullptr_t) {}
  JsonValue(bool value) : data_(value) {}
  JsonValue(int value) : data_(static_cast<int64_t>(value)) {}
  JsonValue(unsigned value) : data_(static_cast<uint64_t>(value)) {}
  JsonValue(long value) : data_(static_cast<int64_t>(value)) {}
  JsonValue(unsigned long value) : data_(static_cast<uint64_t>(value)) {}
  JsonValue(long long value) : data_(static_cast<int64_t>(value)) {}
  JsonValue(unsigned long long value) : data_(static_cast<uint64_t>(value)) {}
  // A float is widened exactly: 0.85f is written 0.8500000238418579.
  JsonValue(float value) : data_(static_cast<double>(value)) {}
  JsonValue(double value) : data_(value) {}
  JsonValue(const char* text) : data_(std::string(text)) {}
  JsonValue(std::string text) : data_(std::move(text)) {}
  JsonValue(std::string_view text) : data_(std::string(text)) {}
  JsonValue(Array items) : data_(std::move(items)) {}

  static JsonValue object() { return JsonValue(Object{}); }
  static JsonValue array() { return JsonValue(Array{}); }
  static JsonValue array_of_f32(std::span<const float> values);
  static JsonValue array_of_strings(std::span<const std::string> values);

  bool is_null() const { return std::holds_alternative<std::monostate>(data_); }
  bool is_bool() const { return std::holds_alternative<bool>(data_); }
  bool is_number() const;
  bool is_string() const { return std::holds_alternative<std::string>(data_); }
  bool is_array() const { return std::holds_alternative<Array>(data_); }
  bool is_object() const { return std::holds_alternative<Object>(data_); }

  bool as_bool() const { return std::get<bool>(data_); }
  // Any number as a double (integers converted).
  double as_double() const;
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }

  // Object access. set() turns a null value into an object first and replaces
  // an existing member of the same key.
  JsonValue& set(std::string_view key, JsonValue value);
  const JsonValue* find(std::string_view key) const;
  // Array access; a null value becomes an array first.
  JsonValue& push_back(JsonValue value);

  void write(JsonEmitter& emitter) const;
  std::string to_compact() const;
  std::string to_pretty() const;

  friend bool operator==(const JsonValue& a, const JsonValue& b) { return a.data_ == b.data_; }

 private:
  explicit JsonValue(Object members) : data_(std::move(members)) {}
  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, Array, Object> data_;
};

}  // namespace fenx
