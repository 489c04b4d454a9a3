#pragma once
// How the PP-OCR detector covers an image. A small image is read whole,
// scaled to at most 960 pixels on its long side. A larger one is read near
// its own scale in overlapping tiles, whose probability maps are stitched
// back into one map: screen text of 12 to 20 pixels shrunk to a 960-pixel
// input is 3 to 5 pixels high, too small for the detector to find. An image
// whose smallest common text is larger than the detector needs is read at
// the scale that brings that text down to it (text_height.h), whole when
// that scale fits it in 960 pixels.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/decoded_image.h"

namespace fenx {

// One tile of the scaled image: where it lies, and the part of the stitched
// map it owns (the rest is overlap another tile reads from further inside).
struct DetectorTile {
  uint32_t left = 0, top = 0, width = 0, height = 0;
  uint32_t own_left = 0, own_top = 0, own_right = 0, own_bottom = 0;  // right and bottom exclusive
};

struct DetectorPlan {
  uint32_t width = 0, height = 0;  // the scaled image the map covers, multiples of 32
  std::vector<DetectorTile> tiles;
  size_t closing_radius = 0;  // in map cells
};

// Images whose long side is at most this are read whole, as before.
inline constexpr uint32_t kWholeImageSide = 960;
// A tile's side and how far neighbouring tiles overlap (multiples of 32).
// The detector's processor time per pixel grows with its input: measured on
// a 2880 x 1800 capture, tiles of 640 take half the time of tiles of 1024,
// and far less memory.
inline constexpr uint32_t kTileSide = 640;
inline constexpr uint32_t kTileOverlap = 96;
// The detector reads at most this many pixels of one image: beyond it the
// image is scaled down, which bounds time and memory whatever its size.
inline constexpr uint64_t kMaxDetectorPixels = 16'000'000;
// The height of text (as common_text_height measures it) that the detector
// finds as well shrunk to it as at its own scale. Measured on captures of
// 13 to 34 px text: lines of 9 px at its input are lost in part, lines of
// 11 px and more are found as at their own size, but a serif full stop at
// the end of a line shrunk from 18 to 14 fell outside its region; text is
// shrunk no further than this, which keeps a wide margin.
inline constexpr uint32_t kLegibleTextHeight = 20;

// The plan for an image, given the height of its smallest common text when
// it is known.
DetectorPlan plan_detection(uint32_t image_width, uint32_t image_height,
                            std::optional<uint32_t> text_height = std::nullopt);

// The side of the tiles along one side of `length` (a multiple of 32): the
// fewest tiles of at most `max_tile` that cover it with the overlap, each
// as small as that many allow (a multiple of 32), so that no tile is read
// mostly for overlap. A length up to `max_tile` is one tile.
uint32_t even_tile_side(uint32_t length, uint32_t max_tile, uint32_t overlap);

// Whether a tile of an 8-bit RGB image holds no edge (no two neighbouring
// pixels differ by more than a few levels in any channel): a stretch of
// empty screen or wallpaper, flat or gradual, which the detector need not
// read, its map being empty.
bool tile_is_blank(const DecodedImage& rgb, const DetectorTile& tile);

// The starts of the tiles along one side of `length` (a multiple of 32): a
// step of tile - overlap, the last tile ending at the end. Each start owns
// the cells up to the middle of its overlap with the next.
struct TileSpan {
  uint32_t start = 0, size = 0, own_begin = 0, own_end = 0;
};
std::vector<TileSpan> tile_spans(uint32_t length, uint32_t tile, uint32_t overlap);

}  // namespace fenx
