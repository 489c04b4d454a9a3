#include "stage_a/secrets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "stage_a/patterns.h"
#include "stage_a/text_scan.h"
#include "stage_a/validators.h"

namespace fenx {

namespace {

constexpr std::string_view kApiKey = "api_key";
constexpr std::string_view kSecretOther = "secret_other";

constexpr float kVendorConfidence = 0.97f;
constexpr double kJwtMinEntropy = 3.0;
constexpr float kAssignedConfidence = 0.95f;
constexpr double kAssignedMinEntropy = 3.3;  // strictly above
constexpr float kTokenConfidence = 0.9f;
constexpr double kTokenMinEntropy = 3.7;  // strictly above

struct DetectorRow {
  std::string_view name;
  std::string_view kind;
  const char* pattern;
  double min_entropy;
};

// Vendor prefixes are the ones each service documents for its credentials.
constexpr DetectorRow kDetectorRows[] = {
    {"aws_access_key", kApiKey, R"(\b(A3T[A-Z0-9]|AKIA|AGPA|AIDA|AROA|AIPA|ANPA|ANVA|ASIA)[0-9A-Z]{16}\b)",
     0},
    {"github_token", kApiKey, R"(\b(gh[pousr]_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,})\b)", 0},
    {"gitlab_pat", kApiKey, R"(\bglpat-[A-Za-z0-9_-]{20,}\b)", 0},
    {"slack_token", kApiKey, R"(\bxox[baprs]-[A-Za-z0-9-]{10,}\b)", 0},
    {"stripe_key", kApiKey, R"(\b[sr]?[sp]k_(live|test)_[A-Za-z0-9]{16,}\b)", 0},
    {"google_api_key", kApiKey, R"(\bAIza[0-9A-Za-z_-]{35}\b)", 0},
    {"anthropic_key", kApiKey, R"(\bsk-ant-[A-Za-z0-9_-]{20,}\b)", 0},
    {"openai_key", kApiKey, R"(\bsk-(proj-)?[A-Za-z0-9]{20,}T3BlbkFJ[A-Za-z0-9]{20,}\b)", 0},
    {"npm_token", kApiKey, R"(\bnpm_[A-Za-z0-9]{36}\b)", 0},
    {"sendgrid_key", kApiKey, R"(\bSG\.[A-Za-z0-9_-]{16,32}\.[A-Za-z0-9_-]{16,64}\b)", 0},
    {"twilio_key", kApiKey, R"(\bSK[0-9a-f]{32}\b)", 0},
    {"jwt", kSecretOther, R"(\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]*)", kJwtMinEntropy},
    // The whole block, from its BEGIN line through the next END line of a
    // private key (or to the end of the text when none follows), so that
    // masking hides the key body and not just the header.
    {"private_key_pem", kSecretOther,
     R"(-----BEGIN[A-Z ]*PRIVATE KEY-----(?:(?s:.*?)-----END[A-Z ]*PRIVATE KEY-----|(?s:.*)))", 0},
};

bool has_ascii_digit_and_letter(std::string_view text) {
  bool digit = false;
  bool letter = false;
  for (char c : text) {
    digit = digit || (c >= '0' && c <= '9');
    letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  return digit && letter;
}

bool starts_inside_any(const std::vector<SecretMatch>& found, uint64_t start) {
  return std::any_of(found.begin(), found.end(),
                     [&](const SecretMatch& m) { return m.start <= start && start < m.end; });
}

bool is_whole_text_token(const TextScan& scan) {
  std::string_view u = scan.trimmed();
  if (!scan.matches(PatternName::TOKEN_SHAPE, scan.trimmed_subject())) return false;
  if (!has_ascii_digit_and_letter(u)) return false;
  if (!(byte_entropy(u) > kTokenMinEntropy)) return false;
  for (PatternName excluded :
       {PatternName::UUID, PatternName::ETH_ADDRESS, PatternName::BTC_ADDRESS, PatternName::UPS_TRACKING}) {
    if (scan.matches(excluded, scan.trimmed_subject())) return false;
  }
  return !iban_valid(u);
}

// The gates of the detector rows, in table order.
const std::vector<const PatternGate*>& detector_gates() {
  static const std::vector<const PatternGate*> gates = [] {
    std::vector<const PatternGate*> found;
    for (const DetectorRow& row : kDetectorRows) found.push_back(&gate_for(row.pattern));
    return found;
  }();
  return gates;
}

}  // namespace

const std::vector<SecretDetector>& SECRET_DETECTORS() {
  static const std::vector<SecretDetector> table = [] {
    std::vector<SecretDetector> rows;
    for (const DetectorRow& row : kDetectorRows) {
      auto regex = Regex::compile(row.pattern);
      if (!regex) {
        std::fprintf(stderr, "internal error: secret pattern %s does not compile: %s\n", row.pattern,
                     regex.error().c_str());
        std::abort();
      }
      rows.push_back(
          SecretDetector{row.name, row.kind, std::move(regex).value(), row.min_entropy, kVendorConfidence});
    }
    return rows;
  }();
  return table;
}

const Regex& jwt_pattern() {
  static const Regex& pattern = []() -> const Regex& {
    for (const SecretDetector& row : SECRET_DETECTORS()) {
      if (row.name == "jwt") return row.pattern;
    }
    std::abort();
  }();
  return pattern;
}

double byte_entropy(std::string_view bytes) {
  if (bytes.empty()) return 0.0;
  std::array<size_t, 256> counts{};
  for (char c : bytes) ++counts[static_cast<unsigned char>(c)];
  const double n = static_cast<double>(bytes.size());
  double entropy = 0.0;
  for (size_t count : counts) {
    if (count == 0) continue;
    double p = static_cast<double>(count) / n;
    entropy -= p * std::log2(p);
  }
  return entropy;
}

std::vector<SecretMatch> detect_secrets(std::string_view text) { return detect_secrets(TextScan(text)); }

std::vector<SecretMatch> detect_secrets(const TextScan& scan) {
  std::string_view text = scan.text();
  std::vector<SecretMatch> found;
  const std::vector<SecretDetector>& rows = SECRET_DETECTORS();
  for (size_t i = 0; i < rows.size(); ++i) {
    const SecretDetector& row = rows[i];
    if (!scan.may_match(*detector_gates()[i], scan.whole())) continue;
    row.pattern.for_each(scan.whole(), [&](const RegexMatch& m) {
      if (row.min_entropy > 0 && byte_entropy(m.span().of(text)) < row.min_entropy) return true;
      found.push_back(
          SecretMatch{std::string(row.name), std::string(row.kind), m.start(), m.end(), row.confidence});
      return true;
    });
  }

  scan.for_each(PatternName::ASSIGNED_SECRET, scan.whole(), [&](const RegexMatch& m) {
    Span value = m.group(2).value_or(Span{});
    std::string_view bytes = value.of(text);
    if (value.empty() || !has_ascii_digit_and_letter(bytes)) return true;
    if (!(byte_entropy(bytes) > kAssignedMinEntropy)) return true;
    if (starts_inside_any(found, value.start)) return true;
    found.push_back(
        SecretMatch{"assigned_secret", std::string(kApiKey), value.start, value.end, kAssignedConfidence});
    return true;
  });

  if (found.empty()) {
    std::string_view u = scan.trimmed();
    if (!u.empty() && is_whole_text_token(scan)) {
      uint64_t offset = static_cast<uint64_t>(u.data() - text.data());
      found.push_back(SecretMatch{"high_entropy_token", std::string(kSecretOther), offset, offset + u.size(),
                                  kTokenConfidence});
    }
  }

  if (found.size() > 1) {
    std::stable_sort(found.begin(), found.end(),
                     [](const SecretMatch& a, const SecretMatch& b) { return a.start < b.start; });
  }
  return found;
}

}  // namespace fenx
