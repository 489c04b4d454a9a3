#include "stage_a/rule_hits.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "stage_a/patterns.h"
#include "stage_a/rule_hits_code.h"
#include "stage_a/rule_hits_diagnostics.h"
#include "stage_a/rule_hits_logs.h"
#include "stage_a/rule_hits_statements.h"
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
// The international postal number carries a check digit, as the USPS
// number's shape does: it weighs as much.
constexpr float kPostalItemScore = 0.95f;
constexpr float kTrackingContextScore = 0.9f;
constexpr float kOtpContextScore = 0.9f;
constexpr float kOtpBareScore = 0.65f;
constexpr float kLogLevelScore = 0.6f;
constexpr float kStackTraceScore = 0.55f;
// A compiler's or linter's report names each finding's level, as a leveled
// log line does.
constexpr float kBuildReportScore = 0.6f;
constexpr std::string_view kBuildReportNote = "format:build_report";
constexpr float kTimestampLinesScore = 0.5f;
constexpr float kDenseCodeScore = 0.6f;
constexpr float kLightCodeScore = 0.5f;
constexpr float kHtmlCodeScore = 0.6f;
constexpr float kSyntaxCodeScore = 0.6f;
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
  switch (parcel_evidence(scan)) {
    case ParcelEvidence::ups:
      return make_signal("tracking_number", kUpsScore, Stage::a_text, "rule:ups_tracking");
    case ParcelEvidence::usps:
      return make_signal("tracking_number", kUspsScore, Stage::a_text, "rule:usps_tracking");
    case ParcelEvidence::postal_item:
      return make_signal("tracking_number", kPostalItemScore, Stage::a_text, "rule:postal_item_tracking");
    case ParcelEvidence::carrier:
      return make_signal("tracking_number", kPostalItemScore, Stage::a_text, "rule:carrier_tracking");
    case ParcelEvidence::named:
      return make_signal("tracking_number", kTrackingContextScore, Stage::a_text, "rule:tracking_context");
    case ParcelEvidence::none:
      break;
  }
  return std::nullopt;
}

std::optional<Signal> otp_vote(const TextScan& scan, float w) {
  switch (code_evidence(scan)) {
    case CodeEvidence::named:
      return make_signal("otp_code", kOtpContextScore, Stage::a_text, "rule:otp_context");
    case CodeEvidence::bare:
      return make_signal("otp_code", kOtpBareScore * w, Stage::a_text, "rule:otp_bare");
    case CodeEvidence::none:
      break;
  }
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
  // The level word is looked for only in a stamped text.
  auto level = [&] { return scan.matches(PatternName::LOG_LEVEL, t); };
  if (stamped && level())
    return make_signal("log_line", kLogLevelScore * w, Stage::a_text, "format:log_timestamps");
  // The other forms of a log: records in JSON, and lines whose stamps and
  // levels are written otherwise ("[15/Jan/2024:10:23:45 +0000]",
  // "01-15 10:23:45.123 ... E Tag:", "level=error").
  static const PatternGate clock_gate = compile_gate(GatedPattern{"", {.required = Shape::clock_time}});
  const LogLines other = log_lines(t.text(), scan.may_match(clock_gate, t));
  const bool stamped_otherwise = 2 * other.stamped >= other.lines;
  if (is_json_log(t.text(), scan.json_records()) || (stamped_otherwise && (other.leveled || level())))
    return make_signal("log_line", kLogLevelScore * w, Stage::a_text, "format:log_timestamps");
  if (is_build_report(t.text()) || is_tool_messages(t.text()))
    return make_signal("log_line", kBuildReportScore * w, Stage::a_text, kBuildReportNote);
  if (scan.matches(PatternName::STACK_TRACE, t) || other.stack_trace) {
    return make_signal("log_line", kStackTraceScore * w, Stage::a_text, "format:stack_trace");
  }
  if ((stamped && stamped_lines >= kMinStampedLines) ||
      (stamped_otherwise && other.stamped >= kMinStampedLines)) {
    return make_signal("log_line", kTimestampLinesScore * w, Stage::a_text, "format:timestamp_lines");
  }
  return std::nullopt;
}

std::optional<Signal> code_vote(unsigned score, float w, const std::optional<StructuredFormat>& format,
                                std::string_view t) {
  if (score >= kDenseCode)
    return make_signal("code", kDenseCodeScore * w, Stage::a_text, "format:code_density");
  // A piece of a web page is code to whoever copied it, however little of
  // it reads as a program.
  if (is_page_markup(t)) return make_signal("code", kHtmlCodeScore * w, Stage::a_text, "format:html");
  // So are the languages whose syntax the code score does not count.
  if (is_code_by_syntax(t))
    return make_signal("code", kSyntaxCodeScore * w, Stage::a_text, "format:code_syntax");
  // A JSON document is punctuated like code; it already has its own vote.
  if (score == kLightCode && (!format || format->name != "json")) {
    return make_signal("code", kLightCodeScore * w, Stage::a_text, "format:code_density");
  }
  // Statements of the languages that write few keywords, where the text
  // holds no data (an INI or TOML file assigns values too).
  if (!format && is_statement_lines(t))
    return make_signal("code", kSyntaxCodeScore * w, Stage::a_text, "format:code_syntax");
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
  // The url, tracking and otp kinds are those of the link, parcel and code
  // tests: where a kind is missing its test need not run again.
  const std::vector<std::string>& kinds = scan.value_kinds();
  auto has_kind = [&](std::string_view kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  const bool link = has_kind("url");
  if (link) add(make_signal("url", kUrlScore * std::max(weight, kUrlMinWeight), Stage::a_text, "rule:url"));
  const std::optional<StructuredFormat>& format = scan.structured();
  // Log records written as JSON are the log's, not data.
  const bool data = format && !(format->name == "json" && is_json_log(scan.trimmed(), scan.json_records()));
  std::optional<Signal> log = log_vote(scan, weight);
  // A build's report quotes the program's lines; it is the build's log.
  const bool report = log && log->note == kBuildReportNote;
  std::optional<Signal> code =
      report ? std::nullopt : code_vote(scan.code_score(), weight, format, scan.trimmed());
  // A whole is what it is, whatever values it holds: a parcel number or a
  // code in a link's path or query, in a table's column, in a log record or
  // in a program's string does not make the text a parcel notice or a code
  // message.
  if (!link && !data && !log && !code) {
    if (has_kind("tracking")) add(tracking_vote(scan));
    if (has_kind("otp")) add(otp_vote(scan, weight));
  }
  if (data) add(make_signal("structured_data", format->score * weight, Stage::a_text, format->reason));
  add(std::move(log));
  add(std::move(code));
  if (scan.markdown())
    add(make_signal("note_prose", kMarkdownScore * weight, Stage::a_text, "format:markdown"));
  return votes;
}

}  // namespace fenx
