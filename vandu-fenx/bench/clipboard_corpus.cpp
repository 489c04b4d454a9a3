#include "clipboard_corpus.h"

#include <array>
#include <functional>
#include <random>
#include <string_view>

namespace fenx::bench {

namespace {

constexpr size_t kMaxItemBytes = 100 * 1000;

class Gen {
 public:
  explicit Gen(uint32_t seed) : rng_(seed) {}

  size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng_() % n); }
  size_t between(size_t lo, size_t hi) { return lo + below(hi - lo + 1); }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <class T, size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }
  std::string chars(std::string_view alphabet, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out.push_back(alphabet[below(alphabet.size())]);
    return out;
  }
  std::string alnum(size_t n) {
    return chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", n);
  }
  std::string upper_digits(size_t n) { return chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", n); }
  std::string hex(size_t n) { return chars("0123456789abcdef", n); }
  std::string base64(size_t n) {
    return chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", n);
  }
  std::string digits(size_t n) { return chars("0123456789", n); }

 private:
  std::mt19937 rng_;
};

const auto kWords = std::to_array<std::string_view>(
    {"the",      "meeting",  "project", "budget",  "review",  "please",  "send",     "notes",
     "tomorrow", "client",   "report",  "draft",   "invoice", "team",    "update",   "weekly",
     "release",  "schedule", "travel",  "hotel",   "flight",  "address", "office",   "kitchen",
     "garden",   "coffee",   "call",    "summary", "agenda",  "design",  "feedback", "order",
     "deliver",  "friday",   "morning", "lunch",   "quarter", "plan",    "contract", "list"});

std::string sentence(Gen& g) {
  std::string s;
  size_t n = g.between(6, 16);
  for (size_t i = 0; i < n; ++i) {
    std::string w(g.pick(kWords));
    if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    s += w;
    s += i + 1 == n ? ". " : " ";
  }
  return s;
}

std::string grow(Gen& g, size_t target, const std::function<std::string(Gen&)>& unit) {
  std::string out;
  do {
    out += unit(g);
  } while (out.size() < target);
  if (out.size() > kMaxItemBytes) out.resize(kMaxItemBytes);
  return out;
}

// A size skewed towards small items, as clipboards are.
size_t item_size(Gen& g) {
  switch (g.below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return g.between(20, 300);
    case 4:
    case 5:
    case 6:
      return g.between(300, 3000);
    case 7:
    case 8:
      return g.between(3000, 20000);
    default:
      return g.between(20000, kMaxItemBytes);
  }
}

std::string url(Gen& g) {
  static const auto hosts =
      std::to_array<std::string_view>({"example.com", "docs.rs", "news.example.org", "shop.example.net",
                                       "maps.example.com", "wiki.example.org"});
  return "https://" + std::string(g.pick(hosts)) + "/" + g.alnum(g.between(3, 12)) + "/" +
         g.alnum(g.between(2, 20)) + "?id=" + g.digits(g.between(3, 9)) + "&ref=" + g.alnum(6);
}

std::string prose(Gen& g, size_t size) {
  return grow(g, size, [](Gen& gg) {
    std::string p;
    for (size_t i = gg.between(2, 6); i > 0; --i) p += sentence(gg);
    if (gg.chance(20)) p += "See " + url(gg) + " for details. ";
    if (gg.chance(10)) p += "Mail jane.doe@example.org or call +1 (555) 123-4567. ";
    return p + "\n\n";
  });
}

std::string python(Gen& g, size_t size) {
  std::string head = "import os\nimport json\nfrom pathlib import Path\n\n";
  return head + grow(g, size, [](Gen& gg) {
           std::string name = "handle_" + gg.alnum(5);
           return "def " + name +
                  "(self, items):\n    result = []\n    for item in items:\n        if item.get(\"" +
                  gg.alnum(4) + "\") == " + gg.digits(2) +
                  ":\n            result.append(item)\n        elif item is None:\n            continue\n    "
                  "return "
                  "result\n\n";
         });
}

std::string javascript(Gen& g, size_t size) {
  return grow(g, size, [](Gen& gg) {
    std::string name = "load" + gg.alnum(5);
    return "const " + name +
           " = async (id) => {\n  const res = await fetch(`/api/items/${id}`);\n  if (res.status "
           "!== 200) {\n    console.log(\"failed\", id);\n    return null;\n  }\n  return "
           "res.json();\n};\n\n";
  });
}

std::string rust(Gen& g, size_t size) {
  return grow(g, size, [](Gen& gg) {
    return "pub fn parse_" + gg.alnum(4) +
           "(input: &str) -> Result<Vec<u32>, String> {\n    let mut out = vec![];\n    for part in "
           "input.split(',') "
           "{\n        out.push(part.trim().parse::<u32>().map_err(|e| e.to_string())?);\n    }\n    "
           "Ok(out)\n}\n\n";
  });
}

std::string sql(Gen& g, size_t size) {
  return grow(g, size, [](Gen& gg) {
    return "SELECT o.id, o.total, c.name\nFROM orders o\nINNER JOIN customers c ON c.id = "
           "o.customer_id\nWHERE "
           "o.created_at > '2024-0" +
           gg.digits(1) + "-01'\nORDER BY o.total DESC;\n\n";
  });
}

std::string shell(Gen& g, size_t size) {
  return "#!/bin/bash\nset -euo pipefail\n" + grow(g, size, [](Gen& gg) {
           return "for f in $(ls /var/log/" + gg.alnum(4) +
                  "); do\n  grep -c ERROR \"$f\" | awk '{print $1}'\ndone\n";
         });
}

std::string json(Gen& g, size_t size) {
  std::string body = grow(g, size, [](Gen& gg) {
    return "  {\"id\": " + gg.digits(5) + ", \"name\": \"" + gg.alnum(8) +
           "\", \"active\": " + (gg.chance(50) ? "true" : "false") + ", \"score\": " + gg.digits(2) + "." +
           gg.digits(2) + ", \"tags\": [\"" + gg.alnum(4) + "\", \"" + gg.alnum(5) + "\"]},\n";
  });
  while (!body.empty() && body.back() != '}') body.pop_back();
  return "[\n" + body + "\n]";
}

std::string logs(Gen& g, size_t size) {
  static const auto levels = std::to_array<std::string_view>({"INFO", "INFO", "DEBUG", "WARN", "ERROR"});
  return grow(g, size, [](Gen& gg) {
    return "2024-03-" + std::to_string(10 + gg.below(18)) + "T" + std::to_string(10 + gg.below(13)) + ":" +
           std::to_string(10 + gg.below(50)) + ":" + std::to_string(10 + gg.below(50)) + "Z " +
           std::string(gg.pick(levels)) + " worker-" + gg.digits(2) + " request " + gg.hex(12) + " took " +
           gg.digits(3) + "ms path=/api/v1/" + gg.alnum(6) + "\n";
  });
}

std::string markdown(Gen& g, size_t size) {
  return "# " + sentence(g) + "\n\n" + grow(g, size, [](Gen& gg) {
           return "## " + std::string(gg.pick(kWords)) + "\n\n- [ ] " + sentence(gg) + "\n- [x] " +
                  sentence(gg) + "\n\n" + sentence(gg) + "[link](" + url(gg) + ")\n\n```\nmake test\n```\n\n";
         });
}

std::string small_value(Gen& g) {
  switch (g.below(8)) {
    case 0:
      return "+44 20 7946 " + g.digits(4);
    case 1:
      return g.alnum(6) + ".user@example.com";
    case 2:
      return g.digits(6);
    case 3:
      return "GB82 WEST 1234 5698 7654 32";
    case 4:
      return "1Z" + g.upper_digits(16);
    case 5:
      return "192.168." + std::to_string(g.below(256)) + "." + std::to_string(g.below(256));
    case 6:
      return "550e8400-e29b-41d4-a716-" + g.hex(12);
    default:
      return "v" + std::to_string(g.below(9)) + "." + std::to_string(g.below(30)) + ".0";
  }
}

// Credentials of the shapes services publish, in the contexts people copy
// them from.
std::string credential(Gen& g) {
  switch (g.below(16)) {
    case 0:
      return "AKIA" + g.upper_digits(16);
    case 1:
      return "ghp_" + g.alnum(36);
    case 2:
      return "glpat-" + g.alnum(20);
    case 3:
      return "xoxb-" + g.digits(12) + "-" + g.digits(12) + "-" + g.alnum(24);
    case 4:
      return "sk_live_" + g.alnum(24);
    case 5:
      return "sk-proj-" + g.alnum(40) + "T3BlbkFJ" + g.alnum(40);
    case 6:
      return "sk-ant-api03-" + g.alnum(93) + "AA";
    case 7:
      return "npm_" + g.alnum(36);
    case 8:
      return "SG." + g.alnum(22) + "." + g.alnum(43);
    case 9:
      return "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiI" + g.alnum(30) + "." + g.alnum(43);
    case 10:
      return "AIza" + g.alnum(35);
    case 11:
      return "github_pat_" + g.alnum(22) + "_" + g.alnum(59);
    case 12:
      return "SK" + g.hex(32);
    case 13: {
      std::string key = "-----BEGIN RSA PRIVATE KEY-----\n";
      for (int i = 0; i < 12; ++i) key += g.base64(64) + "\n";
      return key + "-----END RSA PRIVATE KEY-----";
    }
    case 14:
      return "https://" + g.alnum(6) + ":" + g.alnum(12) + "@db.example.com/admin";
    default:
      return "postgres://app:" + g.alnum(16) + "@10.0.0." + std::to_string(g.below(255)) + ":5432/prod";
  }
}

std::string with_secret(Gen& g, size_t size) {
  std::string secret = credential(g);
  std::string text;
  switch (g.below(5)) {
    case 0:
      text = secret;
      break;
    case 1:
      text = "export API_TOKEN=" + secret + "\nexport REGION=eu-west-1\n";
      break;
    case 2:
      text = "curl -H \"Authorization: Bearer " + secret + "\" https://api.example.com/v1/items";
      break;
    case 3:
      text = "{\n  \"name\": \"deploy\",\n  \"key\": \"" + secret + "\"\n}";
      break;
    default:
      text = "password = " + g.alnum(8) + g.digits(4) + g.alnum(4) + "\n" + secret + "\n";
  }
  if (size > text.size() && g.chance(40)) text = prose(g, size / 2) + text + "\n" + prose(g, size / 2);
  if (text.size() > kMaxItemBytes) text.resize(kMaxItemBytes);
  return text;
}

}  // namespace

std::vector<CorpusItem> make_clipboard_corpus(size_t count, uint32_t seed) {
  Gen g(seed);
  struct Family {
    std::string_view name;
    std::function<std::string(Gen&, size_t)> make;
  };
  const auto families = std::to_array<Family>({
      {"url", [](Gen& gg, size_t) { return url(gg); }},
      {"prose", prose},
      {"python", python},
      {"javascript", javascript},
      {"rust", rust},
      {"sql", sql},
      {"shell", shell},
      {"json", json},
      {"log", logs},
      {"markdown", markdown},
      {"value", [](Gen& gg, size_t) { return small_value(gg); }},
      {"secret", with_secret},
  });
  std::vector<CorpusItem> items;
  for (size_t i = 0; i < count; ++i) {
    const Family& family = families[i % families.size()];
    std::string text = family.make(g, item_size(g));
    std::string index = std::to_string(i);
    items.push_back(CorpusItem{std::string(4 - std::min<size_t>(4, index.size()), '0') + index + "-" +
                                   std::string(family.name) + ".txt",
                               std::move(text)});
  }
  return items;
}

}  // namespace fenx::bench
