/*
 * Builds and appends the lines of the audit log. audit_entries_text takes one timestamp for a
 * whole batch and turns each entry into a line through audit_line. audit_line writes the members
 * in sorted order by hand and falls back to the JSON library only when a string cannot be written
 * directly. append_audit wraps a single change in a one-entry batch. append_audit_entries makes
 * sure the state folder exists, finds the log path and appends all lines in one append_private
 * call.
 */
#include "app/audit_log.h"

#include <time.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/output.h"
#include "platform/private_files.h"
#include "util/json_reader.h"
#include "util/json_text.h"
#include "vault/folders.h"

namespace vandu {
namespace {

constexpr std::string_view kUtcOffset = "+00:00";
constexpr uint32_t kNanosPerMicro = 1000;
constexpr uint32_t kNanosPerMilli = 1000 * 1000;

// Drops trailing zero groups: 500000000 ns gives ".500", 123456000 gives ".123456" and 5 gives
// ".000000005".
std::string fraction_text(uint32_t nanoseconds) {
  char digits[16];
  if (nanoseconds == 0) return {};
  if (nanoseconds % kNanosPerMilli == 0) {
    std::snprintf(digits, sizeof digits, ".%03u", nanoseconds / kNanosPerMilli);
  } else if (nanoseconds % kNanosPerMicro == 0) {
    std::snprintf(digits, sizeof digits, ".%06u", nanoseconds / kNanosPerMicro);
  } else {
    std::snprintf(digits, sizeof digits, ".%09u", nanoseconds);
  }
  return digits;
}

}  // namespace

std::string format_audit_time(int64_t seconds, uint32_t nanoseconds) {
  const time_t whole = static_cast<time_t>(seconds);
  struct tm utc {};
  // gmtime_r splits the seconds into UTC fields; tm_year counts from 1900 and tm_mon from 0, hence
  // the additions below.
  gmtime_r(&whole, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return std::string(stamp) + fraction_text(nanoseconds) + std::string(kUtcOffset);
}

std::string audit_details(const nlohmann::json& details) { return compact_json(details); }

std::string audit_line(const AuditRecord& record) {
  // The text was made by audit_details; anything else that is no JSON
  // object reads as no details.
  const auto parsed = parse_json_strict(record.details);
  const std::string_view details = parsed && parsed->is(JsonValue::Type::Object)
                                       ? std::string_view(record.details)
                                       : std::string_view("{}");
  // Writing the members in this fixed order matches the sorted keys that compact_json gives in the
  // fallback below.
  std::string line = "{\"details\":";
  line += details;
  line += record.dry_run ? ",\"dry_run\":true,\"op\":" : ",\"dry_run\":false,\"op\":";
  // Each later append runs only while the earlier ones succeeded; one failure discards this partly
  // built line for the library path below.
  bool written = append_json_string(line, record.op);
  line += ",\"ts\":";
  written = written && append_json_string(line, record.ts);
  line += ",\"uid\":";
  written = written && append_json_string(line, record.uid);
  if (written) return line + "}\n";
  // Text that is no UTF-8 is written as the JSON library mends it.
  const nlohmann::json object = {{"details", nlohmann::json::parse(details)},
                                 {"dry_run", record.dry_run},
                                 {"op", record.op},
                                 {"ts", record.ts},
                                 {"uid", record.uid}};
  return compact_json(object) + "\n";
}

void append_audit(const std::string& op, const std::string& uid, const nlohmann::json& details,
                  bool dry_run) {
  std::vector<AuditEntry> entries;
  entries.push_back(AuditEntry{uid, audit_details(details)});
  append_audit_entries(op, std::move(entries), dry_run);
}

std::string audit_entries_text(const std::string& op, std::vector<AuditEntry> entries, bool dry_run) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // One clock reading is shared by every entry, so all lines of a batch carry the same ts.
  const std::string ts = format_audit_time(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
  std::string lines;
  // Entries are moved from, since the vector is taken by value.
  for (AuditEntry& entry : entries)
    lines += audit_line(AuditRecord{std::move(entry.details), dry_run, op, ts, std::move(entry.uid)});
  return lines;
}

void append_audit_entries(const std::string& op, std::vector<AuditEntry> entries, bool dry_run) {
  // An empty batch writes nothing and does not create the state folder.
  if (entries.empty() || !ensure_state_dir()) return;
  const auto log = audit_log_path();
  if (!log) return;
  const std::string lines = audit_entries_text(op, std::move(entries), dry_run);
  // Losing the lines is the documented outcome of a failed write.
  append_private(*log, lines).ok();
}

}  // namespace vandu
