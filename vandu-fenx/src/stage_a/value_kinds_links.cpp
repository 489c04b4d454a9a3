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

// Whether the part of an address after "//" begins with a user and a
// password. The user information runs to the last "@" before the path: a
// password written as typed may hold "#", "?" or "@" (which would otherwise
// end the authority); the user name before its colon holds none of them.
bool names_password(std::string_view after) {
  const std::string_view head = after.substr(0, std::min(after.find('/'), after.size()));
  const size_t at = head.rfind('@');
  if (at == std::string_view::npos || at + 1 == head.size()) return false;
  const size_t colon = head.substr(0, at).find(':');
  return colon != std::string_view::npos &&
         head.substr(0, colon).find_first_of("?#@") == std::string_view::npos;
}

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_ascii_digit); }

// "48.8584,2.2945" and an optional ";u=35" or query: a place for a map.
bool is_place_target(std::string_view s) {
  s = s.substr(0, std::min(s.find_first_of(";?"), s.size()));
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  auto number = [](std::string_view n) {
    if (!n.empty() && n[0] == '-') n.remove_prefix(1);
    const size_t dot = n.find('.');
    return all_digits(n.substr(0, dot)) && (dot == std::string_view::npos || all_digits(n.substr(dot + 1)));
  };
  return number(s.substr(0, comma)) && number(s.substr(comma + 1));
}

// "?xt=urn:btih:…": a torrent's exact topic first.
bool is_magnet_target(std::string_view s) { return s.substr(0, 8) == "?xt=urn:"; }

// "text/plain;base64,…", "image/svg+xml;utf8,…", ",plain": a media type,
// its parameters and a comma before the data.
bool is_data_target(std::string_view s) {
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view type = s.substr(0, comma);
  return type.empty() || (is_ascii_letter(type[0]) && type.find('/') != std::string_view::npos);
}

// A payment link's address, then its amount or label.
bool is_wallet_target(std::string_view s) {
  const std::string_view address = s.substr(0, std::min(s.find('?'), s.size()));
  constexpr size_t kMinAddress = 25;
  return address.size() >= kMinAddress && std::all_of(address.begin(), address.end(), [](char c) {
           return is_ascii_letter(c) || is_ascii_digit(c);
         });
}

// "track:4uLU6hMCjMI75M1A2tKUQC": a kind of item and its id.
bool is_item_target(std::string_view s) {
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == s.size()) return false;
  return std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon), is_ascii_letter);
}

// "about:blank", "about:config": a page of the browser's own.
bool is_word_target(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_ascii_letter(c) || c == '-'; });
}

bool is_address(std::string_view s);

// "view-source:https://…", "jdbc:postgresql://…": a scheme before an
// address of its own.
bool is_wrapped_address(std::string_view s) { return is_address(s); }

// The schemes whose addresses have no "//" part, and what follows their
// colon.
struct OpaqueScheme {
  std::string_view name;  // lower case
  bool (*target)(std::string_view rest);
};
bool is_sms_target(std::string_view s) {
  return is_phone_target(s.substr(0, std::min(s.find('?'), s.size())));
}
constexpr OpaqueScheme kOpaqueSchemes[] = {
    {"mailto", is_mail_target},    {"tel", is_phone_target},       {"sms", is_sms_target},
    {"geo", is_place_target},      {"magnet", is_magnet_target},   {"data", is_data_target},
    {"bitcoin", is_wallet_target}, {"litecoin", is_wallet_target}, {"ethereum", is_wallet_target},
    {"spotify", is_item_target},   {"about", is_word_target},      {"view-source", is_wrapped_address},
    {"jdbc", is_wrapped_address},
};

bool is_port(std::string_view s) {
  constexpr size_t kMaxPortDigits = 5;
  return all_digits(s) && s.size() <= kMaxPortDigits;
}

bool is_dotted_quad(std::string_view s) {
  size_t parts = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = std::min(s.find('.', start), s.size());
    const std::string_view part = s.substr(start, dot - start);
    constexpr size_t kMaxPartDigits = 3;
    if (!all_digits(part) || part.size() > kMaxPartDigits) return false;
    ++parts;
    if (dot == s.size()) break;
    start = dot + 1;
  }
  constexpr size_t kQuad = 4;
  return parts == kQuad;
}

// The top-level domains that a host name written alone may end in: the
// generic ones most used and the countries'. Those that are also words or
// the extensions of files ("logger.info", "user.id", "tf.io", "setup.py",
// "notes.md", "run.sh") name a host only before a path or a port.
constexpr std::string_view kBareHostDomains[] = {
    "com", "org", "net", "edu", "gov", "mil", "biz", "xyz", "asia", "eu", "ad", "ae", "af", "ag", "al", "ar",
    "au",  "az",  "ba",  "bd",  "be",  "bg",  "bh",  "bo",  "br",   "by", "ca", "ch", "cl", "cn", "cy", "cz",
    "de",  "dk",  "dz",  "ec",  "ee",  "eg",  "es",  "et",  "fi",   "fm", "fr", "ge", "gg", "gh", "gr", "gt",
    "hk",  "hn",  "hr",  "hu",  "ie",  "il",  "iq",  "ir",  "jo",   "jp", "ke", "kg", "kr", "kw", "kz", "lb",
    "li",  "lk",  "lt",  "lu",  "lv",  "ma",  "mn",  "mt",  "mx",   "ng", "ni", "nl", "np", "nz", "om", "pa",
    "pe",  "ph",  "pk",  "qa",  "ro",  "ru",  "sa",  "se",  "sg",   "si", "sk", "sn", "su", "th", "tn", "tr",
    "tw",  "tz",  "ua",  "ug",  "uk",  "us",  "uy",  "uz",  "ve",   "vn", "ws", "za", "zw",
};
// Countries' domains in their own scripts.
constexpr std::string_view kBareHostScriptDomains[] = {
    "рф",   "укр",  "срб",  "бг",  "қаз",  "ελ",    "ευ",  "中国",     "中國",   "香港",
    "台湾", "台灣", "한국", "ไทย", "भारत", "ישראל", "مصر", "السعودية", "امارات",
};
// Domains that are also words of programs and prose: a host's before a
// port or a path.
constexpr std::string_view kWordHostDomains[] = {
    "info",   "int",  "io",   "co",    "dev",  "me",   "tv",   "id",    "is",   "it",   "my",  "no",
    "online", "site", "shop", "store", "tech", "blog", "news", "cloud", "page", "wiki", "app", "at",
};
// Domains that are also files' extensions: a host's before a path only
// ("allegro.pl/oferta"; "main.rs:5" is a place in a file).
constexpr std::string_view kFileHostDomains[] = {
    "md", "rs", "sh", "pl", "so", "ps", "pm", "mk", "ml", "py", "cc",  "la",
    "mo", "ac", "ai", "am", "in", "pt", "cu", "sv", "cr", "ly", "zip", "mov",
};

// A host and a port ("localhost:3000", "10.0.0.5:9090", "[::1]:8080",
// "grafana.example.io:3000/d/x"), a host name and a path, query or fragment
// ("news.ycombinator.com/item?id=1"), or a host name alone ("example.com",
// "bbc.co.uk"); its domain one of the tables' for its form, in lower case
// ("ASP.NET" is a product).
bool is_bare_host(std::string_view s) {
  auto in = [](std::string_view domain, const auto& table) {
    return std::find(std::begin(table), std::end(table), domain) != std::end(table);
  };
  auto domain_of = [](std::string_view host) { return host.substr(host.rfind('.') + 1); };
  const size_t end = std::min(s.find_first_of("/?#"), s.size());
  const std::string_view authority = s.substr(0, end);
  const size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view host = authority.substr(0, colon);
    if (!is_port(authority.substr(colon + 1))) return false;
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    if (host == "localhost" || is_dotted_quad(host) || bracketed) return true;
    const std::string_view domain = domain_of(host);
    return is_host_then_rest(host) && (in(domain, kBareHostDomains) || in(domain, kBareHostScriptDomains) ||
                                       in(domain, kWordHostDomains));
  }
  // A colon in the path is a container image's tag ("ghcr.io/org/app:1.2")
  // or a name's namespace, not a part of an address copied without scheme.
  if (!is_host_then_rest(authority) || s.find(':', end) != std::string_view::npos) return false;
  const std::string_view domain = domain_of(authority);
  if (in(domain, kBareHostDomains) || in(domain, kBareHostScriptDomains)) return true;
  return end < s.size() && (in(domain, kWordHostDomains) || in(domain, kFileHostDomains));
}

// "git@github.com:owner/repo.git": the remote of a version-control system
// as ssh's copy syntax writes it, a user, a host name and a path.
bool is_copy_remote(std::string_view s) {
  const size_t at = s.find('@');
  const size_t colon = s.find(':');
  if (at == std::string_view::npos || at == 0 || colon == std::string_view::npos || colon < at) return false;
  const std::string_view user = s.substr(0, at);
  const bool user_ok = std::all_of(user.begin(), user.end(), [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '.' || c == '_' || c == '-';
  });
  const std::string_view path = s.substr(colon + 1);
  return user_ok && is_host_then_rest(s.substr(at + 1, colon - at - 1)) && !path.empty() && !is_port(path) &&
         (path.find('/') != std::string_view::npos || path.ends_with(".git"));
}

bool is_opaque_address(std::string_view scheme, std::string_view rest) {
  return std::any_of(std::begin(kOpaqueSchemes), std::end(kOpaqueSchemes), [&](const OpaqueScheme& o) {
    return scheme.size() == o.name.size() && starts_caseless(scheme, o.name) && o.target(rest);
  });
}

// One address without blanks. An address of a scheme other than the web's
// that names a password before its host (a database's or a queue's
// connection string) is a credential to whoever copies it, not a link.
bool is_address(std::string_view s) {
  if (s.empty() || has_blank(s)) return false;
  if (starts_caseless(s, "www.")) return is_host_then_rest(s.substr(4));
  const size_t n = scheme_length(s);
  if (n == 0 || s.substr(n + 1, 2) != "//") {
    if (n == 0 || !is_opaque_address(s.substr(0, n), s.substr(n + 1)))
      return is_bare_host(s) || is_copy_remote(s);
    return true;
  }
  const std::string_view scheme = s.substr(0, n);
  const std::string_view rest = s.substr(n + 1);
  if (rest.substr(0, 2) == "//") {
    const std::string_view after = rest.substr(2);
    if (after.empty()) return false;
    return is_web_scheme(scheme) || !names_password(after);
  }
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

// The marks a link is quoted or bracketed with in writing, opening and
// closing.
struct Enclosure {
  std::string_view open;
  std::string_view close;
};
constexpr Enclosure kEnclosures[] = {
    {"<", ">"}, {"\"", "\""},         {"'", "'"},           {"(", ")"},           {"[", "]"},
    {"`", "`"}, {"\u201C", "\u201D"}, {"\u201E", "\u201C"}, {"\u00AB", "\u00BB"}, {"\u300C", "\u300D"},
};

bool is_link_text(std::string_view t) {
  for (const Enclosure& e : kEnclosures) {
    if (t.size() > e.open.size() + e.close.size() && t.starts_with(e.open) && t.ends_with(e.close) &&
        is_address(t.substr(e.open.size(), t.size() - e.open.size() - e.close.size())))
      return true;
  }
  // "[::1]:8080" opens as a Markdown link does.
  if (!t.empty() && t.front() == '[' && is_markdown_link(t)) return true;
  return is_address(t);
}

}  // namespace fenx
