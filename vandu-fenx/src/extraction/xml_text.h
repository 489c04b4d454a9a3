#pragma once
// The text of an office document's XML parts, read in one pass as the parts
// are inflated: tags dropped (those that stand between words or end a
// paragraph leave a blank or a line break), entities and character
// references decoded once, and runs of blank lines collapsed as they come,
// so that a part made only of empty elements grows nothing but its input.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "extraction/utf8_scan.h"

namespace fenx {

class XmlTextReader {
 public:
  // Reads the next piece of a part; a piece may end anywhere, inside a tag
  // or a character as well. False when the part is not UTF-8.
  bool feed(std::string_view piece);
  // Ends the current part: false when it ended inside a character. A line
  // break separates it from the next part.
  bool end_part();
  // The text so far. Blank lines beyond the first of a run, blank lines at
  // the start and blanks at the ends of lines may be left out (they would go
  // when the text is tidied anyway).
  const std::string& text() const { return text_; }

 private:
  enum class State { text, entity, tag, tag_quoted, comment, processing, cdata };

  void read_text(std::string_view piece, size_t& i);
  void read_entity(char c);
  void read_tag(std::string_view piece, size_t& i);
  void read_until(std::string_view piece, size_t& i, std::string_view terminator);
  void end_tag();
  void end_entity();
  void put(std::string_view text);
  void line_break();

  State state_ = State::text;
  std::string_view tag_name() const { return {tag_.data(), tag_size_}; }

  // A tag's first bytes: its name (with "/" for an end tag; longer names,
  // which matter to nothing here, cut short) and whether anything follows
  // the name.
  std::array<char, 16> tag_{};
  size_t tag_size_ = 0;
  bool tag_has_attributes_ = false;
  bool tag_name_done_ = false;
  char quote_ = 0;
  std::string entity_;
  // How much of the terminator of a comment, processing instruction or
  // CDATA section has been seen.
  size_t terminator_seen_ = 0;
  Utf8Stream utf8_;
  size_t line_start_ = 0;
  bool seen_content_ = false;
  bool previous_blank_ = false;
  std::string text_;
};

}  // namespace fenx
