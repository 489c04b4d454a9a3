#include "stage_a/user_pattern_syntax.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace fenx {

namespace {

// Escapes with a meaning in the rule language; every other escaped ASCII
// letter or digit is an engine extension and is refused.
constexpr std::string_view kEscapesOutsideClass = "dDwWsSbBAztnrfa";
constexpr std::string_view kEscapesInsideClass = "dDwWsStnrfa";
constexpr std::string_view kInlineFlags = "imsU";

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A recursive-descent walk over the pattern. Each parse function returns the
// nesting depth of what it read. The pattern is at most a few kilobytes, so
// recursion depth is bounded by its length.
class SyntaxChecker {
 public:
  explicit SyntaxChecker(std::string_view pattern) : p_(pattern) {}

  Status run() {
    size_t depth = parse_alternation();
    if (!error_.empty()) return make_error(error_);
    if (depth > kUserPatternNestLimit) {
      return make_error("pattern nests more than " + std::to_string(kUserPatternNestLimit) + " levels deep");
    }
    return {};
  }

 private:
  bool at_end() const { return i_ >= p_.size(); }
  char peek(size_t ahead = 0) const { return i_ + ahead < p_.size() ? p_[i_ + ahead] : '\0'; }
  bool failed() const { return !error_.empty(); }

  // Records the first refused construct and stops the walk. Returns false
  // so that callers can answer with it.
  bool fail(std::string_view what, size_t offset) {
    if (failed()) return false;
    error_ = std::string(what) + " is not supported (at offset " + std::to_string(offset) + ")";
    i_ = p_.size();
    return false;
  }

  size_t parse_alternation() {
    size_t deepest = 0;
    while (!at_end() && !failed() && peek() != ')') {
      if (peek() == '|') {
        ++i_;
        continue;
      }
      size_t depth = parse_atom();
      deepest = std::max(deepest, depth + parse_quantifiers());
    }
    return deepest;
  }

  // Each quantifier wraps the atom in one more level.
  size_t parse_quantifiers() {
    size_t levels = 0;
    while (!at_end() && !failed()) {
      size_t start = i_;
      if (peek() == '*' || peek() == '+' || peek() == '?') {
        ++i_;
      } else if (!skip_counted_repetition()) {
        break;
      }
      ++levels;
      if (peek() == '+') fail("a possessive quantifier", start);
      if (peek() == '?') ++i_;  // lazy
    }
    return levels;
  }

  // "{n}", "{n,}" or "{n,m}"; anything else starting with "{" is a literal.
  bool skip_counted_repetition() {
    if (peek() != '{') return false;
    size_t j = i_ + 1;
    size_t digits = 0;
    while (j < p_.size() && is_ascii_digit(p_[j])) ++j, ++digits;
    if (digits == 0) return false;
    if (j < p_.size() && p_[j] == ',') {
      ++j;
      while (j < p_.size() && is_ascii_digit(p_[j])) ++j;
    }
    if (j >= p_.size() || p_[j] != '}') return false;
    i_ = j + 1;
    return true;
  }

  size_t parse_atom() {
    switch (peek()) {
      case '\\':
        parse_escape(kEscapesOutsideClass);
        return 0;
      case '[':
        parse_class();
        return 1;
      case '(':
        return parse_group();
      default:
        ++i_;
        return 0;
    }
  }

  void parse_escape(std::string_view allowed) {
    size_t start = i_++;
    if (at_end()) return;
    char c = p_[i_];
    if (!is_ascii_alnum(c)) {
      // An escaped punctuation or non-ASCII character stands for itself.
      ++i_;
      while (!at_end() && (static_cast<unsigned char>(p_[i_]) & 0xC0) == 0x80) ++i_;
      return;
    }
    if (is_ascii_digit(c)) {
      fail(c == '0' ? "an octal escape" : "a back-reference", start);
    } else if (c == 'g' || c == 'k') {
      fail("a back-reference", start);
    } else if (c == 'p' || c == 'P') {
      skip_property();
    } else if (c == 'x') {
      skip_hex_escape();
    } else if (allowed.find(c) == std::string_view::npos) {
      fail(std::string("the escape \\") + c, start);
    } else {
      ++i_;
    }
  }

  // \pL or \p{Name}
  void skip_property() {
    ++i_;
    if (peek() != '{') {
      ++i_;
      return;
    }
    while (!at_end() && p_[i_] != '}') ++i_;
    ++i_;
  }

  // \xhh or \x{hhhh}
  void skip_hex_escape() {
    ++i_;
    if (peek() == '{') {
      while (!at_end() && p_[i_] != '}') ++i_;
      ++i_;
      return;
    }
    for (int k = 0; k < 2 && std::isxdigit(static_cast<unsigned char>(peek())); ++k) ++i_;
  }

  void parse_class() {
    ++i_;
    if (peek() == '^') ++i_;
    if (peek() == ']') ++i_;  // a leading "]" is a literal
    while (!at_end() && !failed() && peek() != ']') {
      if (peek() == '\\') {
        parse_escape(kEscapesInsideClass);
      } else if (peek() == '[' && peek(1) == ':') {
        skip_posix_class();
      } else {
        ++i_;
      }
    }
    ++i_;
  }

  // "[:name:]" or "[:^name:]"; any other "[" inside a class is a literal.
  void skip_posix_class() {
    size_t j = i_ + 2;
    if (j < p_.size() && p_[j] == '^') ++j;
    size_t name_start = j;
    while (j < p_.size() && std::isalpha(static_cast<unsigned char>(p_[j]))) ++j;
    if (j > name_start && j + 1 < p_.size() && p_[j] == ':' && p_[j + 1] == ']') {
      i_ = j + 2;
    } else {
      ++i_;
    }
  }

  size_t parse_group() {
    size_t start = i_++;
    if (peek() == '*') {
      fail("a (*...) verb or option", start);
      return 0;
    }
    if (peek() == '?') {
      ++i_;
      if (!parse_group_head(start)) return 0;  // flags alone, such as "(?i)"
    }
    size_t inner = parse_alternation();
    if (peek() == ')') ++i_;
    return inner + 1;
  }

  // Reads what follows "(?". Returns true when a group body follows, false
  // after a flag setting that applies to the rest of the enclosing group.
  bool parse_group_head(size_t start) {
    char c = peek();
    if (c == ':') {
      ++i_;
      return true;
    }
    if (c == '=' || c == '!') return fail("look-ahead", start);
    if (c == '<' && (peek(1) == '=' || peek(1) == '!')) return fail("look-behind", start);
    if (c == '<' || (c == 'P' && peek(1) == '<')) {
      while (!at_end() && p_[i_] != '>') ++i_;
      ++i_;
      return true;
    }
    if (c == 'P' && peek(1) == '=') return fail("a back-reference", start);
    if (c == 'P' && peek(1) == '>') return fail("a recursive call", start);
    if (c == 'R' || c == '&' || is_ascii_digit(c) || ((c == '+' || c == '-') && is_ascii_digit(peek(1)))) {
      return fail("a recursive call", start);
    }
    if (c == '>') return fail("an atomic group", start);
    if (c == '(') return fail("a conditional group", start);
    if (c == 'C') return fail("a callout", start);
    if (c == '#') return fail("a comment group", start);
    if (c == '|') return fail("a branch-reset group", start);
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != '-') {
      return fail(std::string("the group syntax (?") + c, start);
    }
    for (; !at_end() && peek() != ':' && peek() != ')'; ++i_) {
      if (peek() != '-' && kInlineFlags.find(peek()) == std::string_view::npos) {
        return fail(std::string("the inline flag ") + peek(), start);
      }
    }
    bool body_follows = peek() == ':';
    ++i_;
    return body_follows;
  }

  std::string_view p_;
  size_t i_ = 0;
  std::string error_;
};

}  // namespace

Status check_user_pattern_syntax(std::string_view pattern) { return SyntaxChecker(pattern).run(); }

}  // namespace fenx
