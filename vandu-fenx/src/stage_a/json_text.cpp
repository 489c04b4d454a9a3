#include "stage_a/json_text.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "unicode_space.h"

namespace fenx {

namespace {

// Containers may nest below this depth; reaching it fails the document.
constexpr size_t kDepthLimit = 128;

class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  bool document() {
    if (!value()) return false;
    skip_space();
    return pos_ == text_.size();
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool hex4(unsigned& out) {
    if (pos_ + 4 > text_.size()) return false;
    out = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text_[pos_ + k];
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a') + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A') + 10;
      } else {
        return false;
      }
      out = out * 16 + digit;
    }
    pos_ += 4;
    return true;
  }

  bool string() {
    ++pos_;  // opening quote
    while (!at_end()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        ++pos_;
        continue;
      }
      ++pos_;
      if (at_end()) return false;
      char e = text_[pos_++];
      if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) continue;
      if (e != 'u') return false;
      unsigned unit;
      if (!hex4(unit)) return false;
      if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        unsigned low;
        if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      }
    }
    return false;
  }

  bool digits() {
    size_t start = pos_;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  bool number() {
    size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!digits()) return false;
    }
    std::string spelled(text_.substr(start, pos_ - start));
    return std::isfinite(std::strtod(spelled.c_str(), nullptr));
  }

  bool scalar() {
    char c = peek();
    if (c == '"') return string();
    if (c == 't') return literal("true");
    if (c == 'f') return literal("false");
    if (c == 'n') return literal("null");
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    return false;
  }

  // One value, iteratively: `open` holds the kinds of the open containers.
  bool value() {
    std::vector<char> open;
    skip_space();
    for (;;) {
      skip_space();
      char c = peek();
      if (c == '[' || c == '{') {
        if (open.size() + 1 >= kDepthLimit) return false;
        open.push_back(c);
        ++pos_;
        skip_space();
        char close = c == '[' ? ']' : '}';
        if (peek() == close) {
          ++pos_;
          open.pop_back();
        } else {
          if (c == '{' && !member_key()) return false;
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // After a complete value: close containers or move to the next element.
      for (;;) {
        if (open.empty()) return true;
        skip_space();
        char close = open.back() == '[' ? ']' : '}';
        if (peek() == close) {
          ++pos_;
          open.pop_back();
          continue;
        }
        if (peek() != ',') return false;
        ++pos_;
        if (open.back() == '{') {
          skip_space();
          if (!member_key()) return false;
        }
        break;
      }
    }
  }

  // A member's key and colon; the value follows.
  bool member_key() {
    if (peek() != '"' || !string()) return false;
    skip_space();
    if (peek() != ':') return false;
    ++pos_;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

bool is_json_text(std::string_view text) {
  if (text.empty() || (text[0] != '{' && text[0] != '[')) return false;
  if (!is_valid_utf8(text)) return false;
  return JsonChecker(text).document();
}

}  // namespace fenx
