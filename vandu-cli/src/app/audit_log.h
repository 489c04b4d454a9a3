#pragma once
// The audit log "audit.log" in the state folder: one compact JSON line per
// change that a command made or, under --dry-run, would have made. The log
// is only ever appended to; it is never read, rotated or truncated.
//
//   append_audit("tag", item.uid, nlohmann::json{{"tags", item.user_tags}}, ctx.dry_run);
//
// A line holds exactly the members details, dry_run, op, ts, uid (in that,
// sorted, order), for example
//   {"details":{"tags":["a"]},"dry_run":false,"op":"tag","ts":"2025-06-01T09:30:12.345+00:00","uid":"0190..."}
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace vandu {

// The details object of a line as compact JSON text (keys sorted): what
// AuditRecord and AuditEntry hold, so that holding one needs no JSON type.
// `details` must be an object.
std::string audit_details(const nlohmann::json& details);

// One line of the log before it is written.
struct AuditRecord {
  std::string details = "{}";  // audit_details(...); {} when nothing to add
  bool dry_run = false;
  std::string op;   // "add", "import", "tag", "edit", "promote", "unpromote", "rm", "purge", "tag-rm"
  std::string ts;   // RFC 3339 UTC, see format_audit_time
  std::string uid;  // the item's full uid; for tag-rm the tag
};

// The record's compact JSON text and the line feed.
std::string audit_line(const AuditRecord& record);

// "YYYY-MM-DDTHH:MM:SS[.fraction]+00:00" for a UTC time given as Unix seconds
// and nanoseconds (0..999999999). The fraction is left out at zero, else has
// 3 digits for whole milliseconds, 6 for whole microseconds, otherwise 9.
std::string format_audit_time(int64_t seconds, uint32_t nanoseconds);

// Appends the record for this moment to the log, creating the private state
// folder (0700) and the log (0600) when missing. Never fails: a folder that
// cannot be made or a log that cannot be written loses the line silently,
// and the command's outcome stays as it is. `details` must be an object.
void append_audit(const std::string& op, const std::string& uid, const nlohmann::json& details, bool dry_run);

// One entry of a run of changes with the same op.
struct AuditEntry {
  std::string uid;
  std::string details = "{}";  // audit_details(...)
};

// The lines append_audit_entries would append now, as one text.
std::string audit_entries_text(const std::string& op, std::vector<AuditEntry> entries, bool dry_run);

// Appends one line per entry, all in a single write, as append_audit does
// for one: the lines of a batch of changes committed together reach the
// log together.
void append_audit_entries(const std::string& op, std::vector<AuditEntry> entries, bool dry_run);

}  // namespace vandu
