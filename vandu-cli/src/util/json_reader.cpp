/*
 * Parses one JSON text into a JsonValue tree by recursive descent over a string_view with a single
 * read position. document() reads one value and then allows only white space after it. read_value
 * dispatches on the first byte, and each reader advances pos_ past what it accepts or returns
 * false at the first error, leaving the output partly filled. Strings are copied in runs between
 * escapes, each run checked as UTF-8, and escapes are decoded to UTF-8.
 */
#include "util/json_reader.h"

#include <utility>

#include "util/text.h"

namespace vandu {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> document() {
    JsonValue value;
    skip_space();
    if (!read_value(value, 0)) return std::nullopt;
    skip_space();
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // depth grows only when an object or array is entered. The top-level container is depth 1, and
  // one nested kJsonMaxDepth + 1 deep is refused, which also bounds the recursion.
  bool read_value(JsonValue& out, std::size_t depth) {
    if (pos_ >= text_.size()) return false;
    switch (text_[pos_]) {
      case '{':
        return read_object(out, depth + 1);
      case '[':
        return read_array(out, depth + 1);
      case '"':
        out.type = JsonValue::Type::String;
        return read_string(out.string);
      case 't':
        out.type = JsonValue::Type::Bool;
        out.boolean = true;
        return literal("true");
      case 'f':
        out.type = JsonValue::Type::Bool;
        return literal("false");
      // The Null type, and the false boolean of case 'f', come from JsonValue's defaults.
      case 'n':
        return literal("null");
      default:
        // Any other byte goes to read_number, which fails unless it meets a minus sign or a digit.
        // That is how a "]" after a trailing comma in an array is refused.
        return read_number(out);
    }
  }

  bool read_object(JsonValue& out, std::size_t depth) {
    if (depth > kJsonMaxDepth) return false;
    out.type = JsonValue::Type::Object;
    ++pos_;
    skip_space();
    if (consume('}')) return true;
    for (;;) {
      // Only a quoted key may follow '{' or ',', so a trailing comma before '}' fails here.
      // Repeated names are all appended, in text order.
      std::string key;
      if (pos_ >= text_.size() || text_[pos_] != '"' || !read_string(key)) return false;
      skip_space();
      if (!consume(':')) return false;
      skip_space();
      JsonValue value;
      if (!read_value(value, depth)) return false;
      out.members.push_back(JsonMember{std::move(key), std::move(value)});
      skip_space();
      if (consume('}')) return true;
      if (!consume(',')) return false;
      skip_space();
    }
  }

  bool read_array(JsonValue& out, std::size_t depth) {
    if (depth > kJsonMaxDepth) return false;
    out.type = JsonValue::Type::Array;
    ++pos_;
    skip_space();
    if (consume(']')) return true;
    for (;;) {
      JsonValue value;
      if (!read_value(value, depth)) return false;
      out.elements.push_back(std::move(value));
      skip_space();
      if (consume(']')) return true;
      if (!consume(',')) return false;
      skip_space();
    }
  }

  bool read_string(std::string& out) {
    ++pos_;  // opening quote
    std::size_t run_from = pos_;
    for (;;) {
      if (pos_ >= text_.size()) return false;
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      // A UTF-8 multi-byte sequence never contains the byte of '"' or '\', so cutting runs at them
      // never splits a character before the check.
      if (c == '"' || c == '\\') {
        if (!append_checked(run_from, out)) return false;
        if (c == '"') break;
        if (!read_escape(out)) return false;
        run_from = pos_;
        continue;
      }
      if (c < 0x20) return false;
      ++pos_;
    }
    ++pos_;  // closing quote
    return true;
  }

  // Appends the raw bytes from `from` up to the current position, which must be UTF-8.
  bool append_checked(std::size_t from, std::string& out) {
    const std::string_view run = text_.substr(from, pos_ - from);
    if (!is_valid_utf8(run)) return false;
    out.append(run);
    return true;
  }

  bool read_escape(std::string& out) {
    ++pos_;  // backslash
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        return read_unicode_escape(out);
      default:
        return false;
    }
  }

  bool read_unicode_escape(std::string& out) {
    auto unit = read_hex4();
    if (!unit) return false;
    uint32_t code = *unit;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // lone low surrogate
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") return false;
      pos_ += 2;
      const auto low = read_hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
    }
    append_utf8(code, out);
    return true;
  }

  std::optional<uint32_t> read_hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<uint32_t>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return value;
  }

  static void append_utf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool read_number(JsonValue& out) {
    out.type = JsonValue::Type::Number;
    const bool negative = consume('-');
    const std::size_t digits_start = pos_;
    // After a leading 0 no further digit is read, so the 1 in "01" is left over and the caller
    // refuses it as trailing text or a missing separator.
    if (consume('0')) {
      // a leading zero stands alone
    } else if (!digits()) {
      return false;
    }
    const std::string_view integer_digits = text_.substr(digits_start, pos_ - digits_start);
    bool fraction = false;
    if (consume('.')) {
      if (!digits()) return false;
      fraction = true;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (!consume('+')) consume('-');
      if (!digits()) return false;
      fraction = true;
    }
    out.is_integer = !fraction;
    // "-0" counts as an integer but gets no unsigned_value. An integer too large for 64 bits keeps
    // is_integer but leaves unsigned_value empty.
    if (out.is_integer && !negative) out.unsigned_value = to_unsigned(integer_digits);
    return true;
  }

  static std::optional<uint64_t> to_unsigned(std::string_view digits) {
    uint64_t value = 0;
    for (char c : digits) {
      const uint64_t digit = static_cast<uint64_t>(c - '0');
      // The overflow test comes before multiplying. With value 1844674407370955161, digit 5 gives
      // 18446744073709551615 and passes, while digit 6 exceeds (UINT64_MAX - 6) / 10 and yields
      // none.
      if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    return value;
  }

  bool digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool literal(std::string_view word) {
    // substr stops at the end of the text, so a truncated word such as "tru" compares unequal and
    // fails.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool consume(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void skip_space() {
    // These are exactly JSON's four white-space bytes. A byte-order mark is not among them, so a
    // text starting with one fails.
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<JsonValue> parse_json_strict(std::string_view text) { return Reader(text).document(); }

}  // namespace vandu
