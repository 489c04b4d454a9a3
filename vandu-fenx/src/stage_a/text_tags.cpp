#include "stage_a/text_tags.h"

#include <algorithm>
#include <optional>

#include "stage_a/anchored_search.h"
#include "stage_a/ascii_scanners.h"
#include "stage_a/patterns.h"
#include "stage_a/personal_data.h"
#include "stage_a/scanned_search.h"
#include "stage_a/text_scan.h"
#include "stage_a/value_kinds.h"

namespace fenx {

namespace {

constexpr size_t kTodoMinCheckboxes = 2;

// The tags that follow the personal data found, in the order they are added.
struct EntityTag {
  std::string_view entity_type;
  std::string_view tag;
};
constexpr EntityTag kEntityTags[] = {
    {"IBAN", "iban"},
    {"PHONE", "phone"},
    {"CREDIT_CARD", "credit-card"},
};

// The text with every address of any scheme replaced by one blank, so that
// an at sign inside an address is not taken for an e-mail address; nothing
// when the text holds no address.
std::optional<std::string> without_addresses(const TextScan& scan) {
  std::string_view t = scan.trimmed();
  std::optional<std::string> kept;
  size_t from = 0;
  if (!scan.may_match(named_pattern_gate(PatternName::URL_ANY_SCHEME), scan.trimmed_subject())) return kept;
  auto replace = [&](Span address) {
    if (!kept) kept.emplace();
    kept->append(t.substr(from, address.start - from));
    kept->push_back(' ');
    from = address.end;
  };
  static const bool scanner_fits =
      named_pattern_text(PatternName::URL_ANY_SCHEME) == kAnySchemeAddressPattern;
  if (scanner_fits && scan.fast_paths() && scan.trimmed_subject().ascii() && t.size() <= kMaxScannedBytes) {
    while (auto address = next_any_scheme_address(t, from)) replace(*address);
  } else {
    // Every address holds "://" right after its scheme.
    for_each_from_anchor(named_pattern(PatternName::URL_ANY_SCHEME), scan.trimmed_subject(), "://",
                         is_scheme_byte, [&](const RegexMatch& m) {
                           replace(m.span());
                           return true;
                         });
  }
  if (kept) kept->append(t.substr(from));
  return kept;
}

// Every address holds an at sign right after its local part.
bool has_email_address(const TextScan& scan, const RegexSubject& subject) {
  if (!scan.may_match(named_pattern_gate(PatternName::EMAIL_ANY), subject)) return false;
  if (std::optional<bool> answer = scanner_answer(scan, PatternName::EMAIL_ANY, subject)) return *answer;
  bool found = false;
  for_each_from_anchor(named_pattern(PatternName::EMAIL_ANY), subject, "@", is_email_local_byte,
                       [&](const RegexMatch&) {
                         found = true;
                         return false;
                       });
  return found;
}

bool starts_caseless(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

}  // namespace

void push_unique(std::string_view tag, std::vector<std::string>& tags) {
  if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.emplace_back(tag);
}

std::vector<std::string> text_tags(std::string_view text) { return text_tags(TextScan(text)); }

std::vector<std::string> text_tags(const TextScan& scan) { return text_tags(scan, detect_pii(scan)); }

std::vector<std::string> text_tags(const TextScan& scan, const std::vector<Entity>& personal_data) {
  std::vector<std::string> tags = scan.value_kinds();
  const RegexSubject& t = scan.trimmed_subject();
  if (t.text().empty()) return tags;

  if (scanned_count(scan, PatternName::CHECKBOX_LINE, t, kTodoMinCheckboxes) >= kTodoMinCheckboxes ||
      scanned_matches(scan, PatternName::TODO_LINE, t)) {
    tags.emplace_back("todo");
  }
  // A link that is the whole text (its value kind) holds its at sign as a
  // part of itself (a user, a remote's "git@host:"), unless it is a mail link.
  const bool one_link =
      std::find(tags.begin(), tags.end(), "url") != tags.end() && !starts_caseless(t.text(), "mailto:");
  if (scan.matches(PatternName::URL_WEB, t)) push_unique("url", tags);
  // The blanks that replace addresses add no at sign, so the text's census
  // still gates the e-mail search, and where it is closed the text is not
  // copied without its addresses at all.
  if (!one_link && scan.may_match(named_pattern_gate(PatternName::EMAIL_ANY), t)) {
    std::optional<std::string> u = without_addresses(scan);
    if (has_email_address(scan, u ? scan.subject(*u) : t)) push_unique("email", tags);
  }
  for (const EntityTag& row : kEntityTags) {
    const bool found = std::any_of(personal_data.begin(), personal_data.end(),
                                   [&](const Entity& e) { return e.type == row.entity_type; });
    if (found) push_unique(row.tag, tags);
  }
  return tags;
}

}  // namespace fenx
