#include "extraction/xml_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace fenx {

namespace {

constexpr std::string_view kCommentEnd = "-->";
constexpr std::string_view kProcessingEnd = "?>";
constexpr std::string_view kCdataEnd = "]]>";
constexpr std::string_view kCommentStart = "!--";
constexpr std::string_view kCdataStart = "![CDATA[";
// Longer entity names (and tag names, see the header) matter to nothing here.
constexpr size_t kEntityNameBytes = 12;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Tags that stand between words or end a paragraph. A paragraph's text runs
// join as they are: an editor splits a word or a token into runs wherever its
// formatting, spell checking or revision marks change, so a blank between
// runs would break them apart. Tab and break elements inside a run and a
// shared string's end stand between words. Tab stops (<w:tab w:val=...>)
// are paragraph properties, not text: a tab is a tab element without
// attributes.
struct TagSeparator {
  std::string_view name;  // "/" first for an end tag
  bool only_without_attributes;
  char separator;
};
constexpr auto kSeparators = std::to_array<TagSeparator>({
    {"/w:p", false, '\n'},
    {"/a:p", false, '\n'},
    {"w:tab", true, ' '},
    {"w:br", false, ' '},
    {"w:cr", true, ' '},
    {"a:br", false, ' '},
    {"/si", false, ' '},
});

struct NamedEntity {
  std::string_view name;
  std::string_view text;
};
// XML's five, and the one HTML entity that office files written by other
// tools carry.
constexpr auto kEntities = std::to_array<NamedEntity>(
    {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}});

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// "#65" or "#x41": the code point, or nothing for anything else.
std::optional<char32_t> character_reference(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x10FFFF) return std::nullopt;
  }
  return static_cast<char32_t>(value);
}

}  // namespace

bool XmlTextReader::feed(std::string_view piece) {
  if (!utf8_.feed(piece)) return false;
  size_t i = 0;
  while (i < piece.size()) {
    switch (state_) {
      case State::text:
        read_text(piece, i);
        break;
      case State::entity:
        read_entity(piece[i++]);
        break;
      case State::tag:
      case State::tag_quoted:
        read_tag(piece, i);
        break;
      case State::comment:
        read_until(piece, i, kCommentEnd);
        break;
      case State::processing:
        read_until(piece, i, kProcessingEnd);
        break;
      case State::cdata:
        read_until(piece, i, kCdataEnd);
        break;
    }
  }
  return true;
}

bool XmlTextReader::end_part() {
  if (state_ == State::entity) put("&" + entity_);
  state_ = State::text;
  line_break();
  return utf8_.finish();
}

void XmlTextReader::read_text(std::string_view piece, size_t& i) {
  size_t end = i;
  while (end < piece.size() && piece[end] != '<' && piece[end] != '&') ++end;
  if (end > i) put(piece.substr(i, end - i));
  i = end;
  if (i == piece.size()) return;
  if (piece[i] == '&') {
    state_ = State::entity;
    entity_.clear();
  } else {
    state_ = State::tag;
    tag_size_ = 0;
    tag_has_attributes_ = false;
    tag_name_done_ = false;
  }
  ++i;
}

void XmlTextReader::read_entity(char c) {
  if (c == ';') {
    end_entity();
    state_ = State::text;
    return;
  }
  const bool name_byte =
      (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
  if (name_byte && entity_.size() < kEntityNameBytes) {
    entity_.push_back(c);
    return;
  }
  // Not an entity after all: the ampersand and what followed are text.
  put("&" + entity_);
  state_ = State::text;
  if (c == '<') {
    state_ = State::tag;
    tag_size_ = 0;
    tag_has_attributes_ = false;
    tag_name_done_ = false;
  } else if (c == '&') {
    state_ = State::entity;
    entity_.clear();
  } else {
    put(std::string_view(&c, 1));
  }
}

void XmlTextReader::end_entity() {
  for (const NamedEntity& entity : kEntities) {
    if (entity.name == entity_) {
      put(entity.text);
      return;
    }
  }
  if (std::optional<char32_t> c = character_reference(entity_)) {
    const bool valid = *c != 0 && (*c < 0xD800 || *c > 0xDFFF);
    if (valid) {
      std::string bytes;
      append_utf8(bytes, *c);
      put(bytes);
    } else {
      put(kReplacement);
    }
    return;
  }
  put("&" + entity_ + ";");
}

void XmlTextReader::read_tag(std::string_view piece, size_t& i) {
  while (i < piece.size()) {
    if (state_ == State::tag_quoted) {
      const size_t close = piece.find(quote_, i);
      if (close == std::string_view::npos) {
        i = piece.size();
        return;
      }
      i = close + 1;
      state_ = State::tag;
      continue;
    }
    while (!tag_name_done_ && i < piece.size()) {
      const char c = piece[i];
      if (c == '>') {
        ++i;
        end_tag();
        state_ = State::text;
        return;
      }
      if (is_blank_byte(c) || (c == '/' && tag_size_ > 0)) {
        tag_name_done_ = true;
        break;
      }
      ++i;
      if (tag_size_ < tag_.size()) tag_[tag_size_++] = c;
      // Only a name that starts with "!" or "?" opens something else.
      if (tag_[0] != '!' && tag_[0] != '?') continue;
      const std::string_view name = tag_name();
      if (name == kCommentStart) {
        state_ = State::comment;
      } else if (name == kCdataStart) {
        state_ = State::cdata;
      } else if (name == "?") {
        state_ = State::processing;
      } else {
        continue;
      }
      terminator_seen_ = 0;
      return;
    }
    if (!tag_name_done_) return;
    // After the name: everything up to the tag's end or a quoted value only
    // tells whether the tag has attributes.
    while (i < piece.size()) {
      const char c = piece[i];
      if (c == '>' || c == '"' || c == '\'') break;
      if (!is_blank_byte(c) && c != '/') tag_has_attributes_ = true;
      ++i;
    }
    if (i == piece.size()) return;
    const char c = piece[i++];
    if (c == '>') {
      end_tag();
      state_ = State::text;
      return;
    }
    quote_ = c;
    state_ = State::tag_quoted;
    tag_has_attributes_ = true;
  }
}

void XmlTextReader::end_tag() {
  const std::string_view name = tag_name();
  if (name.empty()) return;
  for (const TagSeparator& row : kSeparators) {
    // Most tags differ from every row in their length or last byte.
    if (row.name.size() != name.size() || row.name.back() != name.back() || row.name != name) continue;
    if (row.only_without_attributes && tag_has_attributes_) continue;
    if (row.separator == '\n')
      line_break();
    else
      put(std::string_view(&row.separator, 1));
    return;
  }
}

void XmlTextReader::read_until(std::string_view piece, size_t& i, std::string_view terminator) {
  // A CDATA section's content is text; comments and processing instructions
  // are not.
  const bool keep = state_ == State::cdata;
  while (i < piece.size()) {
    const char c = piece[i++];
    if (c == terminator[terminator_seen_]) {
      if (++terminator_seen_ == terminator.size()) {
        state_ = State::text;
        return;
      }
      continue;
    }
    // The bytes seen so far and this one: their longest end that starts the
    // terminator stays seen ("--->" ends a comment), the rest is content.
    std::array<char, 4> seen{};
    terminator.copy(seen.data(), terminator_seen_);
    seen[terminator_seen_] = c;
    const std::string_view candidate(seen.data(), terminator_seen_ + 1);
    size_t still = std::min(candidate.size(), terminator.size() - 1);
    while (still > 0 && candidate.substr(candidate.size() - still) != terminator.substr(0, still)) --still;
    if (keep) put(candidate.substr(0, candidate.size() - still));
    terminator_seen_ = still;
  }
}

void XmlTextReader::put(std::string_view text) {
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      text_.append(text);
      return;
    }
    text_.append(text.substr(0, lf));
    line_break();
    text.remove_prefix(lf + 1);
  }
}

void XmlTextReader::line_break() {
  while (text_.size() > line_start_ && is_blank_byte(text_.back())) text_.pop_back();
  const bool blank = text_.size() == line_start_;
  if (blank) {
    if (!seen_content_ || previous_blank_) return;
    previous_blank_ = true;
  } else {
    seen_content_ = true;
    previous_blank_ = false;
  }
  text_.push_back('\n');
  line_start_ = text_.size();
}

}  // namespace fenx
