#include "stage_a/value_kinds_links.h"

#include <algorithm>
#include <cstddef>

namespace fenx {

namespace {

// A link holds no blank, tab or line end; the bytes above ASCII (letters of
// internationalised names, paths in any script) are kept, and so is Unicode
// white space outside ASCII, which the text's trimming has already taken
// from its ends.
bool has_blank(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_caseless(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A host name of two labels or more (letters of any script, digits and
// hyphens), the last of at least two letters, then a port, path, query or
// fragment or nothing.
bool is_host_then_rest(std::string_view s) {
  const size_t end = std::min(s.find_first_of(":/?#"), s.size());
  const std::string_view host = s.substr(0, end);
  const size_t last_dot = host.rfind('.');
  if (last_dot == std::string_view::npos || last_dot == 0) return false;
  for (size_t i = 0; i < host.size(); ++i) {
    const char c = host[i];
    const bool label_byte =
        is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || static_cast<unsigned char>(c) >= 0x80;
    if (c == '.' ? (i == 0 || host[i - 1] == '.') : !label_byte) return false;
  }
  const std::string_view top = host.substr(last_dot + 1);
  const bool top_is_name = top.size() >= 2 && std::none_of(top.begin(), top.end(), [](char c) {
                             return is_ascii_digit(c) || c == '-';
                           });
  return top_is_name;
}

// The part after "mailto:": an address (its query may follow) or several,
// separated by commas.
bool is_mail_target(std::string_view s) {
  std::string_view addresses = s.substr(0, std::min(s.find('?'), s.size()));
  while (true) {
    const size_t comma = std::min(addresses.find(','), addresses.size());
    const std::string_view address = addresses.substr(0, comma);
    const size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || !is_host_then_rest(address.substr(at + 1))) return false;
    if (comma == addresses.size()) return true;
    addresses.remove_prefix(comma + 1);
  }
}

// The part after "tel:": a number as RFC 3966 writes it, a plus sign, digits
// and visual separators.
bool is_phone_target(std::string_view s) {
  size_t digits = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (is_ascii_digit(c)) {
      ++digits;
    } else if (!(c == '-' || c == '.' || c == '(' || c == ')' || (c == '+' && i == 0))) {
      return false;
    }
  }
  constexpr size_t kMinDigits = 3;
  return digits >= kMinDigits;
}

// The scheme of an address ("https", "sftp", "mongodb+srv"): a letter, then
// letters, digits, "+", "." and "-"; one letter alone is a drive.
size_t scheme_length(std::string_view s) {
  if (s.empty() || !is_ascii_letter(s[0])) return 0;
  size_t n = 1;
  while (n < s.size() &&
         (is_ascii_letter(s[n]) || is_ascii_digit(s[n]) || s[n] == '+' || s[n] == '.' || s[n] == '-'))
    ++n;
  constexpr size_t kMinScheme = 2;
  return n >= kMinScheme && n < s.size() && s[n] == ':' ? n : 0;
}

bool is_web_scheme(std::string_view scheme) {
  return scheme.size() <= 5 &&
         (starts_caseless(scheme, "http") &&
          (scheme.size() == 4 || (scheme.size() == 5 && (scheme[4] == 's' || scheme[4] == 'S'))));
}

// One address without blanks. An address of a scheme other than the web's
// that names a password before its host (a database's or a queue's
// connection string) is a credential to whoever copies it, not a link.
bool is_address(std::string_view s) {
  if (s.empty() || has_blank(s)) return false;
  if (starts_caseless(s, "www.")) return is_host_then_rest(s.substr(4));
  const size_t n = scheme_length(s);
  if (n == 0) return false;
  const std::string_view scheme = s.substr(0, n);
  const std::string_view rest = s.substr(n + 1);
  if (rest.substr(0, 2) == "//") {
    const std::string_view after = rest.substr(2);
    if (after.empty()) return false;
    const std::string_view authority = after.substr(0, std::min(after.find_first_of("/?#"), after.size()));
    const size_t at = authority.rfind('@');
    const bool password =
        at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos;
    return is_web_scheme(scheme) || !password;
  }
  if (n == 6 && starts_caseless(scheme, "mailto")) return is_mail_target(rest);
  if (n == 3 && starts_caseless(scheme, "tel")) return is_phone_target(rest);
  return false;
}

// [label](address) or [label](address "title"), and nothing else.
bool is_markdown_link(std::string_view t) {
  if (t.size() < 4 || t.front() != '[' || t.back() != ')') return false;
  const size_t close = t.find("](");
  if (close == std::string_view::npos || close == 1) return false;
  const std::string_view label = t.substr(1, close - 1);
  if (label.find_first_of("[]\n") != std::string_view::npos) return false;
  std::string_view target = t.substr(close + 2, t.size() - close - 3);
  const size_t title = target.find(" \"");
  if (title != std::string_view::npos) {
    if (target.size() < title + 3 || target.back() != '"') return false;
    target = target.substr(0, title);
  }
  return is_address(target);
}

}  // namespace

bool is_link_text(std::string_view t) {
  if (t.size() >= 2 && t.front() == '<' && t.back() == '>') return is_address(t.substr(1, t.size() - 2));
  if (!t.empty() && t.front() == '[') return is_markdown_link(t);
  return is_address(t);
}

}  // namespace fenx
