#include "stage_b/labeler/label_reply.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>

#include "json/json_reader.h"
#include "tokenizer/unicode_chars.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Words too generic to help anyone find an item. Compared with the whole
// cleaned tag, so "csv-file" stays while "csv" goes.
constexpr auto kTagStopWords =
    std::to_array<std::string_view>({"csv", "text", "data", "json", "code", "note", "file", "info", "misc",
                                     "clip", "other", "string", "document", "information"});

constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kFinalSigma = 0x3C2;

utf8proc_category_t category_of(char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)); }

bool is_cased(char32_t c) {
  const auto code = static_cast<utf8proc_int32_t>(c);
  return utf8proc_islower(code) || utf8proc_isupper(code) || category_of(c) == UTF8PROC_CATEGORY_LT;
}

// Characters that case mapping looks through when it decides whether a sigma
// ends a word: marks, format characters, modifiers and the in-word
// punctuation of word breaking (apostrophes, full stops, colons, middle dots).
bool is_case_ignorable(char32_t c) {
  switch (category_of(c)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_SK:
      return true;
    default:
      break;
  }
  constexpr auto kInWordPunctuation =
      std::to_array<char32_t>({0x27, 0x2E, 0x3A, 0xB7, 0x387, 0x5F4, 0x2018, 0x2019, 0x2024, 0x2027, 0xFE13,
                               0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A});
  return std::find(kInWordPunctuation.begin(), kInWordPunctuation.end(), c) != kInWordPunctuation.end();
}

// A capital sigma becomes the final form when a cased letter comes before it
// and none after it, case-ignorable characters skipped on both sides.
bool sigma_ends_word(const std::u32string& chars, size_t at) {
  bool cased_before = false;
  for (size_t i = at; i-- > 0;) {
    if (is_case_ignorable(chars[i])) continue;
    cased_before = is_cased(chars[i]);
    break;
  }
  if (!cased_before) return false;
  for (size_t i = at + 1; i < chars.size(); ++i) {
    if (is_case_ignorable(chars[i])) continue;
    return !is_cased(chars[i]);
  }
  return true;
}

// Full Unicode lower-casing of valid UTF-8, with the one context rule the
// default mapping has (word-final sigma).
std::string lower_case_full(std::string_view text) {
  std::u32string chars;
  for (size_t i = 0; i < text.size();) chars.push_back(tok::next_char(text, i));
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == kCapitalSigma && sigma_ends_word(chars, i)) {
      tok::append_utf8(out, kFinalSigma);
    } else {
      tok::append_lowercase(out, chars[i]);
    }
  }
  return out;
}

bool only_letters_and_digits(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (!tok::is_alphanumeric(tok::next_char(text, i))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> extract_json_object(std::string_view reply) {
  const size_t start = reply.find('{');
  if (start == std::string_view::npos) return std::nullopt;
  size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (size_t i = start; i < reply.size(); ++i) {
    const char c = reply[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return reply.substr(start, i - start + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> clean_label_tag(std::string_view tag) {
  std::string cleaned = lower_case_full(trim_unicode_space(tag));
  std::replace(cleaned.begin(), cleaned.end(), ' ', '-');
  if (cleaned.empty()) return std::nullopt;
  if (std::find(kTagStopWords.begin(), kTagStopWords.end(), cleaned) != kTagStopWords.end())
    return std::nullopt;
  std::string bare = cleaned;
  std::erase(bare, '-');
  if (bare.empty() || !only_letters_and_digits(bare)) return std::nullopt;
  return cleaned;
}

LabelReply label_from_json(const JsonValue& object) {
  LabelReply label;
  if (!object.is_object()) return label;
  if (const JsonValue* title = object.find("title"); title && title->is_string()) {
    label.title = std::string(trim_unicode_space(title->as_string()));
  }
  const JsonValue* tags = object.find("tags");
  if (!tags || !tags->is_array()) return label;
  for (const JsonValue& element : tags->as_array()) {
    if (!element.is_string()) continue;
    std::optional<std::string> tag = clean_label_tag(element.as_string());
    if (!tag || std::find(label.tags.begin(), label.tags.end(), *tag) != label.tags.end()) continue;
    label.tags.push_back(std::move(*tag));
  }
  if (label.tags.size() > kMaxLabelTags) label.tags.resize(kMaxLabelTags);
  return label;
}

std::optional<LabelReply> parse_label_reply(std::string_view reply) {
  // The decoded reply may carry a broken byte sequence; read it the way it
  // would be shown, so every later step sees valid UTF-8.
  const std::string text = decode_utf8_lossy(reply);
  std::optional<std::string_view> object_text = extract_json_object(text);
  if (!object_text) return std::nullopt;
  JsonValue object;
  if (!read_json_text(*object_text, object).ok()) return std::nullopt;
  return label_from_json(object);
}

}  // namespace fenx
