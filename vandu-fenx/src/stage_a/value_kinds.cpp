#include "stage_a/value_kinds.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "stage_a/json_text.h"
#include "stage_a/patterns.h"
#include "stage_a/secrets.h"
#include "stage_a/trim.h"
#include "stage_a/validators.h"

namespace fenx {

namespace {

constexpr size_t kPhoneMinDigits = 7;
constexpr size_t kPhoneMaxDigits = 15;
constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;
constexpr size_t kCardMinDigits = 13;
constexpr size_t kCardMaxDigits = 19;
constexpr unsigned kCodeKinds = 2;  // code_score from which a text is code
constexpr size_t kCodeVoteThreshold = 2;
constexpr size_t kProseVoteThreshold = 3;
constexpr size_t kCsvLinesExamined = 10;
constexpr unsigned kYamlMaxCodeScore = 1;
constexpr size_t kYamlMinKeyLines = 3;
constexpr size_t kMarkdownMinPoints = 2;
constexpr size_t kMarkdownMinBullets = 2;
constexpr size_t kCodeDensityPunctLines = 2;
constexpr std::string_view kCodeFence = "```";

constexpr StructuredFormat kJson{"json", "format:json", 0.9f};
constexpr StructuredFormat kXml{"xml", "format:xml", 0.65f};
constexpr StructuredFormat kToml{"toml", "format:toml", 0.6f};
constexpr StructuredFormat kIni{"ini", "format:ini", 0.6f};
constexpr StructuredFormat kYaml{"yaml", "format:yaml", 0.6f};
constexpr StructuredFormat kCsv{"csv", "format:csv", 0.6f};

bool matches(PatternName name, std::string_view text) { return named_pattern(name).is_match(text); }
size_t count_of(PatternName name, std::string_view text) { return named_pattern(name).count(text); }

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

size_t ascii_digit_count(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

bool has_ascii_letter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::optional<double> parse_decimal(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_geo_pair(std::string_view t) {
  auto m = named_pattern(PatternName::GEO_PAIR).find(t);
  if (!m || !contains(t, ".")) return false;
  auto latitude = parse_decimal(m->group(1).value_or(Span{}).of(t));
  auto longitude = parse_decimal(m->group(2).value_or(Span{}).of(t));
  return latitude && longitude && std::fabs(*latitude) <= kMaxLatitude &&
         std::fabs(*longitude) <= kMaxLongitude;
}

bool is_credit_card(std::string_view t) {
  if (!matches(PatternName::CARD_WHOLE, t)) return false;
  std::string digits = digits_of(t);
  return digits.size() >= kCardMinDigits && digits.size() <= kCardMaxDigits && luhn_valid(digits);
}

// The phone-or-ip test: a number that reads as a phone but is a date, an
// address or an ISBN is not a phone.
std::optional<std::string_view> phone_or_ip(std::string_view t) {
  size_t digits = ascii_digit_count(t);
  bool phone_shaped = matches(PatternName::PHONE_WHOLE, t) && digits >= kPhoneMinDigits &&
                      digits <= kPhoneMaxDigits && !matches(PatternName::DATE_WHOLE, t);
  if (is_ip_address(t)) return "ip";
  if (!phone_shaped || isbn_valid(t)) return std::nullopt;
  return "phone";
}

size_t csv_commas(std::string_view line) {
  return static_cast<size_t>(std::count(line.begin(), line.end(), ','));
}

bool is_csv(std::string_view t) {
  std::vector<std::string_view> lines = text_lines(t);
  if (lines.size() > kCsvLinesExamined) lines.resize(kCsvLinesExamined);
  if (lines.size() < 2) return false;
  size_t commas = csv_commas(lines[0]);
  if (commas == 0) return false;
  return std::all_of(lines.begin(), lines.end(),
                     [&](std::string_view line) { return csv_commas(line) == commas; });
}

}  // namespace

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t feed = text.find('\n', start);
    size_t stop = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(start, stop - start);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

size_t line_count(std::string_view text) {
  size_t feeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  size_t lines = feeds + (text.empty() || text.back() == '\n' ? 0 : 1);
  return std::max<size_t>(lines, 1);
}

unsigned code_score(std::string_view text) {
  unsigned score = 0;
  if (matches(PatternName::CODE_KEYWORD, text)) ++score;
  if (count_of(PatternName::LINE_END_PUNCT, text) >= kCodeDensityPunctLines) ++score;
  if (matches(PatternName::CODE_OPERATOR, text)) ++score;
  for (std::string_view line : text_lines(text)) {
    if (line.substr(0, 4) == "    " || line.substr(0, 1) == "\t") {
      ++score;
      break;
    }
  }
  return score;
}

bool is_markdown(std::string_view text) {
  bool fenced = contains(text, kCodeFence);
  if (!contains(text, "\n") && !fenced) return false;
  size_t points = 0;
  if (matches(PatternName::MD_HEADING, text)) ++points;
  if (fenced) ++points;
  if (matches(PatternName::MD_LINK, text)) ++points;
  if (count_of(PatternName::MD_BULLET, text) >= kMarkdownMinBullets) ++points;
  return points >= kMarkdownMinPoints;
}

std::optional<StructuredFormat> structured_format(std::string_view t) {
  if (t.empty()) return std::nullopt;
  if (is_json_text(t)) return kJson;
  size_t key_lines = count_of(PatternName::YAML_KEY_LINE, t);
  size_t lines = line_count(t);

  std::string_view right_trimmed = trim_text(t);
  if (t.front() == '<' && !right_trimmed.empty() && right_trimmed.back() == '>' && contains(t, "</"))
    return kXml;

  if (matches(PatternName::INI_SECTION, t)) {
    size_t assignments = key_lines + static_cast<size_t>(std::count(t.begin(), t.end(), '='));
    if (assignments >= 2) {
      bool toml = contains(t, "= \"") || contains(t, "[dependencies]") || contains(t, "[package]");
      return toml ? kToml : kIni;
    }
  }

  if (key_lines >= kYamlMinKeyLines && 2 * key_lines >= lines && code_score(t) <= kYamlMaxCodeScore &&
      2 * count_of(PatternName::YAML_PROSE_LINE, t) < key_lines) {
    return kYaml;
  }
  if (is_csv(t)) return kCsv;
  return std::nullopt;
}

std::optional<std::string_view> code_language(std::string_view t, bool judged_code) {
  struct Vote {
    std::string_view name;
    size_t score;
  };
  std::vector<Vote> votes;
  for (const CodeLanguage& language : CODE_LANGUAGES()) {
    size_t score = static_cast<size_t>(std::count_if(language.patterns.begin(), language.patterns.end(),
                                                     [&](const Regex& p) { return p.is_match(t); }));
    votes.push_back(Vote{language.name, score});
  }
  std::stable_sort(votes.begin(), votes.end(),
                   [](const Vote& a, const Vote& b) { return a.score > b.score; });
  size_t threshold = judged_code ? kCodeVoteThreshold : kProseVoteThreshold;
  if (votes[0].score >= threshold && votes[0].score > votes[1].score) return votes[0].name;
  return std::nullopt;
}

std::vector<std::string> value_kinds(std::string_view text) {
  std::vector<std::string> kinds;
  std::string_view t = trim_text(text);
  if (t.empty()) return kinds;
  auto add = [&](std::string_view kind) { kinds.emplace_back(kind); };

  bool url = matches(PatternName::URL_WHOLE, t);
  if (url) add("url");
  if (matches(PatternName::EMAIL_WHOLE, t)) add("email");
  if (auto kind = phone_or_ip(t)) add(*kind);
  if (matches(PatternName::HEX_COLOR, t)) add("color");
  bool json = is_json_text(t);
  if (json) add("json");
  if (!detect_secrets(t).empty()) add("secret");
  if (!url && (matches(PatternName::WINDOWS_PATH, t) || matches(PatternName::UNIX_PATH, t))) add("path");
  if (is_markdown(t)) add("markdown");
  bool code = !json && code_score(t) >= kCodeKinds;
  if (code) add("code");
  if (auto format = structured_format(t); format && format->name != kJson.name) add(format->name);
  if (matches(PatternName::UUID, t)) add("uuid");
  if (matches(PatternName::VERSION, t)) add("version");
  if (matches(PatternName::DATE_WHOLE, t)) add("date");
  if (is_geo_pair(t)) add("geo");
  if (matches(PatternName::ETH_ADDRESS, t) || matches(PatternName::BTC_ADDRESS, t)) add("crypto");
  if (iban_valid(t)) add("iban");
  if (matches(PatternName::UPS_TRACKING, t) || matches(PatternName::USPS_TRACKING, t) ||
      matches(PatternName::TRACKING_CONTEXT, t)) {
    add("tracking");
  }
  if (matches(PatternName::OTP_BARE, t) || matches(PatternName::OTP_CONTEXT, t)) add("otp");
  if (matches(PatternName::MAC_ADDRESS, t)) add("mac-address");
  if (matches(PatternName::VIN, t) && has_ascii_letter(t) && ascii_digit_count(t) > 0) add("vin");
  if (is_credit_card(t)) add("credit-card");
  if (isbn_valid(t)) add("isbn");
  if (jwt_pattern().is_match(t)) add("jwt");

  if (auto language = code_language(t, code)) add(*language);
  return kinds;
}

bool is_single_value(std::string_view text) {
  static constexpr std::string_view kSingleValueKinds[] = {
      "ip",    "geo",   "otp",   "vin",    "path",    "uuid",     "date",        "iban",       "isbn",
      "email", "phone", "color", "crypto", "version", "tracking", "mac-address", "credit-card"};
  if (contains(text, "\n")) return false;
  for (const std::string& kind : value_kinds(text)) {
    if (std::find(std::begin(kSingleValueKinds), std::end(kSingleValueKinds), kind) !=
        std::end(kSingleValueKinds)) {
      return true;
    }
  }
  return false;
}

}  // namespace fenx
