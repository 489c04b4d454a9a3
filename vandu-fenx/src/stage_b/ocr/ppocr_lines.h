#pragma once
// The PP-OCR recogniser's side: the keys list, the width a line crop is
// scaled to, and greedy CTC decoding of the class scores.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// The keys file split at every "\n", nothing else removed: entry i is the
// text of class i, entry 0 standing for the blank.
std::vector<std::string> split_keys(std::string_view text);

// Width of the 48-pixel-high recogniser input for a crop of this size,
// between 8 and 2400.
uint32_t recognition_width(uint32_t crop_width, uint32_t crop_height);

// One emitted character with the time steps of its run of winning steps
// (inclusive) and whether the model put a word space before it (its space
// class won a step, or scored as a gap, since the last character).
struct EmittedGlyph {
  std::string text;
  size_t first_step = 0, last_step = 0;
  bool space_before = false;
  size_t offset = 0;  // where the glyph's text begins in the line's text
};

struct DecodedLine {
  std::string text;
  float mean_score = 0.0f;           // over the emitted characters; 0 when none
  std::vector<EmittedGlyph> glyphs;  // the characters of text other than spaces
  size_t steps = 0;                  // time steps of the scores decoded
};

// Greedy CTC over steps x classes scores (row by row): the best class of each
// step, blanks and repeats of the previous step's class skipped, classes
// without a key skipped. A word gap that the model leaves as blanks while
// its space class scores at least 0.04 there becomes one space.
DecodedLine ctc_decode(const float* scores, size_t steps, size_t classes,
                       const std::vector<std::string>& keys);

// Glyph `index` of the line written as `text`, in the glyph and in the
// line's text (the offsets of the glyphs after it move along).
void replace_glyph(DecodedLine& line, size_t index, const std::string& text);

// Weak lines (mean below 0.5) and blank ones are dropped.
bool line_kept(const DecodedLine& line);

// Whitespace-separated words.
uint32_t count_words(std::string_view text);

}  // namespace fenx
