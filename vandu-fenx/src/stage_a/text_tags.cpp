#include "stage_a/text_tags.h"

#include <algorithm>

#include "stage_a/patterns.h"
#include "stage_a/trim.h"
#include "stage_a/validators.h"
#include "stage_a/value_kinds.h"

namespace fenx {

namespace {

constexpr size_t kTodoMinCheckboxes = 2;
constexpr size_t kCardMinDigits = 13;
constexpr size_t kCardMaxDigits = 19;

// The text with every address of any scheme replaced by one blank, so that
// an at sign inside an address is not taken for an e-mail address.
std::string without_addresses(std::string_view t) {
  std::string kept;
  size_t from = 0;
  named_pattern(PatternName::URL_ANY_SCHEME).for_each(t, [&](const RegexMatch& m) {
    kept.append(t.substr(from, m.start() - from));
    kept.push_back(' ');
    from = m.end();
    return true;
  });
  kept.append(t.substr(from));
  return kept;
}

template <class Accept>
bool any_candidate(PatternName candidate, std::string_view t, Accept accept) {
  bool found = false;
  named_pattern(candidate).for_each(t, [&](const RegexMatch& m) {
    found = accept(m.span().of(t));
    return !found;
  });
  return found;
}

}  // namespace

void push_unique(std::string_view tag, std::vector<std::string>& tags) {
  if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.emplace_back(tag);
}

std::vector<std::string> text_tags(std::string_view text) {
  std::vector<std::string> tags = value_kinds(text);
  std::string_view t = trim_text(text);
  if (t.empty()) return tags;

  if (named_pattern(PatternName::CHECKBOX_LINE).count(t) >= kTodoMinCheckboxes ||
      named_pattern(PatternName::TODO_LINE).is_match(t)) {
    tags.emplace_back("todo");
  }
  if (named_pattern(PatternName::URL_WEB).is_match(t)) push_unique("url", tags);
  if (named_pattern(PatternName::EMAIL_ANY).is_match(without_addresses(t))) push_unique("email", tags);
  if (any_candidate(PatternName::IBAN_CANDIDATE, t, [](std::string_view m) { return iban_valid(m); })) {
    push_unique("iban", tags);
  }
  if (named_pattern(PatternName::PHONE_ANY).is_match(t)) push_unique("phone", tags);
  if (any_candidate(PatternName::CARD_CANDIDATE, t, [](std::string_view m) {
        std::string digits = digits_of(m);
        return digits.size() >= kCardMinDigits && digits.size() <= kCardMaxDigits && luhn_valid(digits);
      })) {
    push_unique("credit-card", tags);
  }
  return tags;
}

}  // namespace fenx
