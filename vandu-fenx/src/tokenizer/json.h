#pragma once
// A small strict JSON reader for tokenizer files. Tokenizer files are large
// (tens of megabytes, hundreds of thousands of strings), so strings are views
// into the document's own buffer whenever they carry no escapes; the document
// must outlive every value read from it.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace fenx::tok {

class JsonValue {
 public:
  enum class Kind : uint8_t { null, boolean, number, string, array, object };

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::null; }
  bool is_bool() const { return kind_ == Kind::boolean; }
  bool is_number() const { return kind_ == Kind::number; }
  bool is_string() const { return kind_ == Kind::string; }
  bool is_array() const { return kind_ == Kind::array; }
  bool is_object() const { return kind_ == Kind::object; }

  bool as_bool() const { return boolean_; }
  double as_number() const { return number_; }
  std::string_view as_string() const { return text_; }
  // True when the number is a whole, non-negative value that fits 32 bits.
  bool is_u32() const;

  // Array items, or object members (each with its key()). Empty for a
  // deferred container: read those with for_each_item.
  const std::vector<JsonValue>& items() const { return children_; }
  // True for the large containers ("vocab", "merges") that are read item by
  // item when used instead of being built as a tree.
  bool deferred() const { return deferred_ != nullptr; }
  std::string_view key() const { return key_; }
  // The first member with this key, or nullptr.
  const JsonValue* find(std::string_view key) const;

 private:
  friend class JsonParser;
  friend Status for_each_item(const JsonValue&, const std::function<Status(const JsonValue&)>&);
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  double number_ = 0;
  std::string_view text_;
  std::string_view key_;
  std::vector<JsonValue> children_;
  const class JsonDocument* deferred_ = nullptr;
};

// Calls fn with each item of an array or each member of an object, deferred
// or not, and stops at the first error (a syntax error or fn's own). An item
// of a deferred container is valid only during its call; its texts live as
// long as the document.
Status for_each_item(const JsonValue& container, const std::function<Status(const JsonValue&)>& fn);

class JsonDocument {
 public:
  static Result<std::unique_ptr<JsonDocument>> parse(std::string text);
  const JsonValue& root() const { return root_; }

 private:
  friend class JsonParser;
  friend Status for_each_item(const JsonValue&, const std::function<Status(const JsonValue&)>&);
  std::string buffer_;
  // Strings that needed unescaping; a deque keeps their addresses stable.
  // Reading a deferred container adds to it, hence mutable; two deferred
  // containers may be read at once, hence the lock.
  mutable std::deque<std::string> unescaped_;
  mutable std::mutex arena_mutex_;
  JsonValue root_;
};

}  // namespace fenx::tok
