/*
 * Parses a tokenizer file's JSON strictly into a tree of JsonValue, holding strings as views
 * wherever possible. Children of an object or array gather on a shared stack and are moved into
 * their container when it closes. Members named "vocab" or "merges" whose values are containers
 * are only scanned for their extent. for_each_item later reads their items one at a time with a
 * fresh parser, starting from the recorded offset. Strings with escapes are decoded into the
 * document's arena, and errors carry a line and column found from the read position.
 */
#include "json.h"

#include "unicode_chars.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>

namespace fenx::tok {

namespace {
// Deeper nesting than this is no tokenizer file; the bound keeps recursion safe.
constexpr int kMaxDepth = 512;
}  // namespace

// Example: 7.0 passes, while 7.5, -1 and 4294967296 do not.
bool JsonValue::is_u32() const {
  return kind_ == Kind::number && number_ >= 0 && number_ <= 4294967295.0 && std::floor(number_) == number_;
}

// A linear scan. The parser keeps duplicate keys, and the first one wins; any value that is not an
// object gives nullptr.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (kind_ != Kind::object) return nullptr;
  for (const auto& m : children_)
    if (m.key_ == key) return &m;
  return nullptr;
}

namespace {
// Members read item by item: they hold most of a real tokenizer file.
bool is_deferred_key(std::string_view key) { return key == "vocab" || key == "merges"; }
}  // namespace

// Both uses below make a new parser, for a whole-document parse or for one deferred read; it
// tracks pos_ and the last error in message_.
class JsonParser {
 public:
  JsonParser(const JsonDocument& doc, std::deque<std::string>& arena)
      : doc_(doc), arena_(arena), s_(doc.buffer_) {}

  // Reads the items of the container whose text starts at begin.
  Status each_item(size_t begin, const std::function<Status(const JsonValue&)>& fn) {
    pos_ = begin;
    // begin must be the offset of the container's '{' or '[', as skip_container recorded it.
    char close = s_[pos_] == '{' ? '}' : ']';
    bool object = close == '}';
    ++pos_;
    skip_space();
    // An empty container returns without calling fn.
    if (pos_ < s_.size() && s_[pos_] == close) return {};
    // One item reused: its children's storage then serves every item.
    JsonValue item;
    for (;;) {
      skip_space();
      // parse_value sets no kind for null, and parse_object or parse_array leave children_ alone
      // on an empty container. Both are reset here, or the previous item's values would show
      // through.
      item.kind_ = JsonValue::Kind::null;
      item.children_.clear();
      if (object) {
        if (pos_ >= s_.size() || s_[pos_] != '"') return fail_status("expected a member name");
        if (!parse_string(item.key_)) return make_error(error_text());
        skip_space();
        if (pos_ >= s_.size() || s_[pos_] != ':') return fail_status("expected ':'");
        ++pos_;
        skip_space();
      }
      if (!parse_value(item, 2)) return make_error(error_text());
      // An error from fn is returned as it is, without a position; syntax errors get one.
      if (auto st = fn(item); !st) return st;
      skip_space();
      if (pos_ >= s_.size()) return fail_status("unexpected end of JSON");
      // After a comma another item must follow, so a trailing comma before ']' or '}' is rejected.
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == close) return {};
      return fail_status(object ? "expected ',' or '}'" : "expected ',' or ']'");
    }
  }

  // The whole buffer must be one value with only whitespace around it.
  Status run(JsonValue& root) {
    skip_space();
    if (!parse_value(root, 0)) return make_error(error_text());
    skip_space();
    if (pos_ != s_.size()) {
      message_ = "trailing characters after the JSON value";
      return make_error(error_text());
    }
    return {};
  }

 private:
  const JsonDocument& doc_;
  std::deque<std::string>& arena_;
  std::string_view s_;
  size_t pos_ = 0;
  // Children of the containers being read, innermost last; a container takes
  // its own off the top when it closes, so each vector is sized once.
  std::vector<JsonValue> stack_;
  std::string message_;

  std::string error_text() const {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return message_ + " at line " + std::to_string(line) + " column " + std::to_string(column);
  }

  // fail records the message for bool-returning steps, whose callers build the Error; fail_status
  // builds the Error at once.
  bool fail(const char* what) {
    message_ = what;
    return false;
  }
  Error fail_status(const char* what) {
    message_ = what;
    return make_error(error_text());
  }

  // Steps over a container without building it; its items are checked when
  // they are read.
  bool skip_container(JsonValue& out) {
    // text_ is a zero-length view at the opening bracket. Only its address is used, by
    // for_each_item, to find the offset to resume from.
    out.kind_ = s_[pos_] == '{' ? JsonValue::Kind::object : JsonValue::Kind::array;
    out.text_ = s_.substr(pos_, 0);
    out.deferred_ = &doc_;
    // Counts brackets outside strings only; nothing else is checked until the items are read, so
    // here the value only has to close.
    int depth = 0;
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') {
        // The closing quote is the first one not escaped by an odd run of
        // backslashes.
        for (;;) {
          const void* q = std::memchr(s_.data() + pos_, '"', s_.size() - pos_);
          if (!q) return fail("unterminated string");
          size_t at = static_cast<size_t>(static_cast<const char*>(q) - s_.data());
          // A quote after two backslashes ends the string; a quote after one is escaped, and the
          // search continues past it.
          size_t slashes = 0;
          while (at - slashes > pos_ && s_[at - slashes - 1] == '\\') ++slashes;
          pos_ = at + 1;
          if (slashes % 2 == 0) break;
        }
      } else if (c == '[' || c == '{') {
        if (++depth > kMaxDepth) return fail("JSON nested too deeply");
      } else if (c == ']' || c == '}') {
        if (--depth == 0) return true;
      }
    }
    return fail("unexpected end of JSON");
  }

  // Only space, newline, carriage return and tab count, as JSON allows.
  void skip_space() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
      ++pos_;
    }
  }

  // Matches the whole word, so "tru" or "nul" fail. A null leaves out's kind as it was.
  bool literal(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return fail("invalid literal");
    pos_ += word.size();
    return true;
  }

  // Any other first character is tried as a number, which reports "invalid value" when no digit
  // follows.
  bool parse_value(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return fail("JSON nested too deeply");
    if (pos_ >= s_.size()) return fail("unexpected end of JSON");
    switch (s_[pos_]) {
      case '{':
        return parse_object(out, depth);
      case '[':
        return parse_array(out, depth);
      case '"':
        out.kind_ = JsonValue::Kind::string;
        return parse_string(out.text_);
      case 't':
        out.kind_ = JsonValue::Kind::boolean;
        out.boolean_ = true;
        return literal("true");
      case 'f':
        out.kind_ = JsonValue::Kind::boolean;
        out.boolean_ = false;
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return parse_number(out);
    }
  }

  // Nested containers have already taken their own entries, so everything from base up belongs to
  // out. For [1,[2,3],4] the inner array takes 2 and 3, leaving 1; the outer array then takes 1,
  // the inner array and 4.
  void take_children(JsonValue& out, size_t base) {
    auto first = stack_.begin() + static_cast<std::ptrdiff_t>(base);
    out.children_.assign(std::make_move_iterator(first), std::make_move_iterator(stack_.end()));
    stack_.resize(base);
  }

  bool parse_object(JsonValue& out, int depth) {
    size_t base = stack_.size();
    out.kind_ = JsonValue::Kind::object;
    ++pos_;
    skip_space();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_space();
      if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a member name");
      std::string_view key;
      if (!parse_string(key)) return false;
      skip_space();
      if (pos_ >= s_.size() || s_[pos_] != ':') return fail("expected ':'");
      ++pos_;
      skip_space();
      JsonValue member;
      member.key_ = key;
      // Deferral applies to an object at any depth, and only when the value is an object or an
      // array; a string "vocab" is parsed normally.
      bool defer = is_deferred_key(key) && pos_ < s_.size() && (s_[pos_] == '{' || s_[pos_] == '[');
      if (!(defer ? skip_container(member) : parse_value(member, depth + 1))) return false;
      stack_.push_back(std::move(member));
      skip_space();
      if (pos_ >= s_.size()) return fail("unexpected end of JSON");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == '}') {
        ++pos_;
        take_children(out, base);
        return true;
      }
      return fail("expected ',' or '}'");
    }
  }

  bool parse_array(JsonValue& out, int depth) {
    size_t base = stack_.size();
    out.kind_ = JsonValue::Kind::array;
    ++pos_;
    skip_space();
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_space();
      JsonValue item;
      if (!parse_value(item, depth + 1)) return false;
      stack_.push_back(std::move(item));
      skip_space();
      if (pos_ >= s_.size()) return fail("unexpected end of JSON");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == ']') {
        ++pos_;
        take_children(out, base);
        return true;
      }
      return fail("expected ',' or ']'");
    }
  }

  bool parse_number(JsonValue& out) {
    size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    auto digits = [&] {
      size_t from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    size_t int_start = pos_;
    if (digits() == 0) return fail("invalid value");
    // A leading zero may not be followed by digits: "0" and "0.5" pass, while "01" and "-01" fail.
    // "+1", ".5" and "1." fail as well.
    if (s_[int_start] == '0' && pos_ - int_start > 1) return fail("leading zero in number");
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) return fail("invalid number");
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (digits() == 0) return fail("invalid number");
    }
    double v = 0;
    auto r = std::from_chars(s_.data() + start, s_.data() + pos_, v);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return fail("invalid number");
    out.kind_ = JsonValue::Kind::number;
    out.number_ = v;
    return true;
  }

  // Reads exactly four hex digits of either case, most significant first: "00e9" gives 0xE9.
  bool hex4(uint32_t& v) {
    if (pos_ + 4 > s_.size()) return fail("invalid \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return fail("invalid \\u escape");
      }
    }
    return true;
  }

  // Reads a string starting at the opening quote. Control characters must be
  // escaped; UTF-8 validity is checked by the component that uses the text.
  bool parse_string(std::string_view& out) {
    // Fast path: with no backslash the result is a view into the buffer, with no copy. At the
    // first backslash the text read so far is copied, and decoding continues below.
    ++pos_;
    size_t start = pos_;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '"') {
        out = s_.substr(start, pos_ - start);
        ++pos_;
        return true;
      }
      if (c == '\\') break;
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
      ++pos_;
    }
    if (pos_ >= s_.size()) return fail("unterminated string");
    std::string text(s_.substr(start, pos_ - start));
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        // out views the arena copy, which lives as long as the document.
        std::lock_guard lock(doc_.arena_mutex_);
        arena_.push_back(std::move(text));
        out = arena_.back();
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
      if (c != '\\') {
        text += c;
        ++pos_;
        continue;
      }
      // A backslash as the last byte breaks out of the loop and is reported as an unterminated
      // string.
      if (++pos_ >= s_.size()) break;
      char e = s_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text += e;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (pos_ + 2 > s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u')
              return fail("lone surrogate in \\u escape");
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate in \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail("lone surrogate in \\u escape");
          }
          append_utf8(text, static_cast<char32_t>(cp));
          break;
        }
        default:
          return fail("invalid escape in string");
      }
    }
    return fail("unterminated string");
  }
};

Status for_each_item(const JsonValue& container, const std::function<Status(const JsonValue&)>& fn) {
  // A built container is walked in memory. A deferred one is parsed again from its text on each
  // call, and its escaped strings are added to the arena again each time.
  if (!container.deferred()) {
    for (const JsonValue& item : container.items())
      if (auto st = fn(item); !st) return st;
    return {};
  }
  const JsonDocument& doc = *container.deferred_;
  JsonParser parser(doc, doc.unescaped_);
  // The offset is how far the recorded view lies into the buffer.
  return parser.each_item(static_cast<size_t>(container.text_.data() - doc.buffer_.data()), fn);
}

Result<std::unique_ptr<JsonDocument>> JsonDocument::parse(std::string text) {
  // Heap allocation keeps the document at one address, which deferred_ pointers rely on. The
  // buffer is moved in before parsing so that every view points into the document's own copy.
  auto doc = std::make_unique<JsonDocument>();
  doc->buffer_ = std::move(text);
  JsonParser parser(*doc, doc->unescaped_);
  if (auto st = parser.run(doc->root_); !st) return std::move(st).take_error();
  return doc;
}

}  // namespace fenx::tok
