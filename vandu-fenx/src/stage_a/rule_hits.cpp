#include "stage_a/rule_hits.h"

#include <algorithm>
#include <optional>
#include <string>

#include "stage_a/patterns.h"
#include "stage_a/scanned_search.h"
#include "stage_a/secrets.h"
#include "stage_a/text_scan.h"
#include "stage_a/value_kinds.h"

namespace fenx {

namespace {

constexpr float kUrlScore = 0.97f;
constexpr float kUrlMinWeight = 0.5f;
constexpr float kUpsScore = 0.97f;
constexpr float kUspsScore = 0.95f;
constexpr float kTrackingContextScore = 0.9f;
constexpr float kOtpContextScore = 0.9f;
constexpr float kOtpBareScore = 0.65f;
constexpr float kLogLevelScore = 0.6f;
constexpr float kStackTraceScore = 0.55f;
constexpr float kTimestampLinesScore = 0.5f;
constexpr float kDenseCodeScore = 0.6f;
constexpr float kLightCodeScore = 0.5f;
constexpr float kHtmlCodeScore = 0.6f;
constexpr float kMarkdownScore = 0.45f;
constexpr unsigned kDenseCode = 3;
constexpr unsigned kLightCode = 2;
constexpr size_t kMinStampedLines = 2;

std::optional<Signal> secret_vote(const std::vector<SecretMatch>& found) {
  if (found.empty()) return std::nullopt;
  // The strongest finding; of equal ones the last in position order.
  const SecretMatch* best = &found.front();
  for (const SecretMatch& m : found) {
    if (m.confidence >= best->confidence) best = &m;
  }
  return make_signal(best->kind, best->confidence, Stage::a_text, std::string("rule:").append(best->name));
}

std::optional<Signal> tracking_vote(const TextScan& scan) {
  const RegexSubject& t = scan.trimmed_subject();
  if (scan.matches(PatternName::UPS_TRACKING, t)) {
    return make_signal("tracking_number", kUpsScore, Stage::a_text, "rule:ups_tracking");
  }
  if (scan.matches(PatternName::USPS_TRACKING, t)) {
    return make_signal("tracking_number", kUspsScore, Stage::a_text, "rule:usps_tracking");
  }
  if (scan.matches(PatternName::TRACKING_CONTEXT, t)) {
    return make_signal("tracking_number", kTrackingContextScore, Stage::a_text, "rule:tracking_context");
  }
  return std::nullopt;
}

std::optional<Signal> otp_vote(const TextScan& scan, float w) {
  const RegexSubject& t = scan.trimmed_subject();
  if (scan.matches(PatternName::OTP_CONTEXT, t)) {
    return make_signal("otp_code", kOtpContextScore, Stage::a_text, "rule:otp_context");
  }
  if (scan.matches(PatternName::OTP_BARE, t))
    return make_signal("otp_code", kOtpBareScore * w, Stage::a_text, "rule:otp_bare");
  return std::nullopt;
}

std::optional<Signal> log_vote(const TextScan& scan, float w) {
  const RegexSubject& t = scan.trimmed_subject();
  // Stamped: at least half of the lines begin with a time stamp. Counting
  // stops once the stamped lines are enough for both uses of the count. A
  // text that cannot hold a stamp is not stamped whatever its line count
  // (there is always a line), so its lines are not counted.
  size_t stamped_lines = 0;
  bool stamped = false;
  if (scan.may_match(named_pattern_gate(PatternName::ISO_TIMESTAMP_LINE), t) ||
      scan.may_match(named_pattern_gate(PatternName::SYSLOG_TIMESTAMP_LINE), t)) {
    const size_t lines = line_count(t.text());
    const size_t enough = std::max((lines + 1) / 2, kMinStampedLines);
    stamped_lines = scanned_count(scan, PatternName::ISO_TIMESTAMP_LINE, t, enough);
    if (stamped_lines < enough)
      stamped_lines += scanned_count(scan, PatternName::SYSLOG_TIMESTAMP_LINE, t, enough - stamped_lines);
    stamped = 2 * stamped_lines >= lines;
  }
  if (stamped && scan.matches(PatternName::LOG_LEVEL, t)) {
    return make_signal("log_line", kLogLevelScore * w, Stage::a_text, "format:log_timestamps");
  }
  if (scan.matches(PatternName::STACK_TRACE, t)) {
    return make_signal("log_line", kStackTraceScore * w, Stage::a_text, "format:stack_trace");
  }
  if (stamped && stamped_lines >= kMinStampedLines) {
    return make_signal("log_line", kTimestampLinesScore * w, Stage::a_text, "format:timestamp_lines");
  }
  return std::nullopt;
}

std::optional<Signal> code_vote(unsigned score, float w, const std::optional<StructuredFormat>& format,
                                bool html) {
  if (score >= kDenseCode)
    return make_signal("code", kDenseCodeScore * w, Stage::a_text, "format:code_density");
  // A piece of a web page is code to whoever copied it, however little of
  // it reads as a program.
  if (html) return make_signal("code", kHtmlCodeScore * w, Stage::a_text, "format:html");
  // A JSON document is punctuated like code; it already has its own vote.
  if (score == kLightCode && (!format || format->name != "json")) {
    return make_signal("code", kLightCodeScore * w, Stage::a_text, "format:code_density");
  }
  return std::nullopt;
}

}  // namespace

std::vector<Signal> rule_hits(std::string_view text, float weight) {
  return rule_hits(TextScan(text), weight);
}

std::vector<Signal> rule_hits(const TextScan& scan, float weight) {
  std::vector<Signal> votes;
  if (scan.trimmed().empty()) return votes;
  auto add = [&](std::optional<Signal> vote) {
    if (vote) votes.push_back(std::move(*vote));
  };

  add(secret_vote(scan.secrets()));
  const bool link = scan.matches(PatternName::URL_WHOLE, scan.trimmed_subject());
  if (link) add(make_signal("url", kUrlScore * std::max(weight, kUrlMinWeight), Stage::a_text, "rule:url"));
  // A link is a link: a parcel number or a code in its path or query does
  // not make it a parcel number or a code.
  if (!link) {
    add(tracking_vote(scan));
    add(otp_vote(scan, weight));
  }
  const std::optional<StructuredFormat>& format = scan.structured();
  if (format) add(make_signal("structured_data", format->score * weight, Stage::a_text, format->reason));
  add(log_vote(scan, weight));
  add(code_vote(scan.code_score(), weight, format, is_html_markup(scan.trimmed())));
  if (scan.markdown())
    add(make_signal("note_prose", kMarkdownScore * weight, Stage::a_text, "format:markdown"));
  return votes;
}

}  // namespace fenx
