/*
 * Formats vandus and JSON results for standard output, and skipped-row warnings for standard
 * error, choosing the form by OutputMode. print_items picks the form per mode; in the human mode
 * each row comes from item_list_line, which joins age_seconds and age_text, display_title and
 * visible_tags, passing every stored text through terminal_safe. Each call gathers its whole
 * output in one string and writes it with a single write_stdout or write_stderr call, whose Status
 * it returns.
 */
#include "app/output.h"

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "util/text.h"
#include "vault/item_json.h"

namespace vandu {
namespace {

// Column widths of the human line: the age is padded on the left to 5 characters and the kind on
// the right to 6, so rows line up.
constexpr std::size_t kAgeWidth = 5;
constexpr std::size_t kKindWidth = 6;
constexpr std::string_view kPromotedStar = "\xE2\x98\x85";  // U+2605
constexpr std::string_view kHiddenMachineTag = "secret";
constexpr std::string_view kUntitled = "(untitled)";
constexpr std::string_view kNoMatches = "(no matches)\n";

// The steps are tried from the largest unit down, and the first whose `from` the age reaches gives
// the unit.
struct AgeStep {
  int64_t from;     // smallest age shown in this unit
  int64_t divisor;  // seconds per unit
  const char* unit;
};
// Below the first step the age reads "now".
constexpr AgeStep kAgeSteps[] = {{86400, 86400, "d"}, {3600, 3600, "h"}, {60, 60, "m"}, {8, 1, "s"}};

// Cuts at the first line feed and drops a carriage return just before it; text without a line feed
// comes back whole.
std::string first_line(std::string_view text) {
  const std::size_t feed = text.find('\n');
  if (feed == std::string_view::npos) return std::string(text);
  std::string_view line = text.substr(0, feed);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

Status print_json(OutputMode mode, const nlohmann::json& value) {
  return write_stdout((mode == OutputMode::Ndjson ? compact_json(value) : pretty_json(value)) + "\n");
}
Status print_json(OutputMode mode, const nlohmann::ordered_json& value) {
  return write_stdout((mode == OutputMode::Ndjson ? compact_json(value) : pretty_json(value)) + "\n");
}

Status print_item_json(OutputMode mode, const Vandu& item) {
  return print_json(mode, item_json_pretty(item));
}

// `short_ids` is matched to `items` by index, so a shorter list leaves the later items showing
// their whole uid.
Status print_items(OutputMode mode, const std::vector<Vandu>& items, int64_t now,
                   const std::vector<std::string>& short_ids) {
  std::string text;
  switch (mode) {
    case OutputMode::Json: {
      nlohmann::json list = nlohmann::json::array();
      for (const Vandu& item : items) list.push_back(item_json_value(item));
      return print_json(mode, nlohmann::json{{"count", items.size()}, {"items", std::move(list)}});
    }
    case OutputMode::Ndjson:
      for (const Vandu& item : items) text += compact_json(item_json_value(item)) + "\n";
      break;
    case OutputMode::Quiet:
      for (const Vandu& item : items) text += item.uid + "\n";
      break;
    case OutputMode::Human:
      // Only the human mode says "(no matches)"; quiet and NDJSON write an empty string for an
      // empty list.
      if (items.empty()) text = kNoMatches;
      for (std::size_t i = 0; i < items.size(); ++i)
        text += item_list_line(items[i], i < short_ids.size() ? short_ids[i] : items[i].uid, now) + "\n";
      break;
  }
  return write_stdout(text);
}

std::string item_list_line(const Vandu& item, std::string_view short_id, int64_t now) {
  // A blank stands in for the star so that promoted and plain rows keep the same columns.
  std::string line = item.promoted ? std::string(kPromotedStar) : std::string(" ");
  line += " " + terminal_safe(short_id);
  line += "  " + pad_left(age_text(age_seconds(now, item.created_at)), kAgeWidth);
  line += "  " + pad_right(terminal_safe(item.kind), kKindWidth);
  line += "  " + terminal_safe(display_title(item));
  const std::vector<std::string> tags = visible_tags(item);
  if (!tags.empty()) {
    line += "  #" + terminal_safe(tags.front());
    for (std::size_t i = 1; i < tags.size(); ++i) line += " #" + terminal_safe(tags[i]);
  }
  return line;
}

Status print_skipped(OutputMode mode, const std::vector<SkippedRow>& skipped) {
  std::string text;
  for (const SkippedRow& row : skipped) {
    const std::string message = "skipping vandu " + row.uid + ": " + row.reason;
    if (is_json_mode(mode)) {
      text +=
          compact_json(nlohmann::ordered_json{{"warning", {{"message", message}, {"uid", row.uid}}}}) + "\n";
    } else {
      text += "warning: " + terminal_safe(message) + "\n";
    }
  }
  return write_stderr(text);
}

// Overflow only happens when the operands have opposite signs: a negative created_at means the
// true age is above the maximum, a positive one means it is below the minimum. A minimum age later
// reads "now".
int64_t age_seconds(int64_t now, int64_t created_at) {
  int64_t age = 0;
  // A stored time far in the past or future saturates instead of wrapping.
  if (__builtin_sub_overflow(now, created_at, &age))
    return created_at < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return age;
}

// Example: 7 seconds matches no step and reads "now", 90 gives 90/60 = "1m", 7200 gives "2h"; any
// negative age also reads "now".
std::string age_text(int64_t age_seconds) {
  for (const AgeStep& step : kAgeSteps)
    if (age_seconds >= step.from) return std::to_string(age_seconds / step.divisor) + step.unit;
  return "now";
}

// Presence decides, not content: a title that is present but empty yields an empty title instead
// of falling back to the preview.
std::string display_title(const Vandu& item) {
  const std::optional<std::string>* candidates[] = {&item.title, &item.preview, &item.filename,
                                                    &item.content};
  for (const auto* candidate : candidates)
    if (candidate->has_value()) return truncate_chars(first_line(**candidate), kDisplayTitleChars);
  return std::string(kUntitled);
}

// Only the exact machine tag "secret" is hidden; duplicates between user and machine tags are
// kept.
std::vector<std::string> visible_tags(const Vandu& item) {
  std::vector<std::string> tags = item.user_tags;
  for (const std::string& tag : item.tags)
    if (tag != kHiddenMachineTag) tags.push_back(tag);
  return tags;
}

int64_t now_epoch_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vandu
