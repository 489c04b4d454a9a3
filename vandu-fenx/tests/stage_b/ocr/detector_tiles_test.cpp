#include "stage_b/ocr/detector_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fenx {
namespace {

// The span tests take tiles of 1024: a side the detector may be given.
constexpr uint32_t kWideTile = 1024;

TEST(TileSpans, CoverTheLengthOnceWithOverlap) {
  struct Case {
    uint32_t length;
    size_t tiles;
  } cases[] = {{512, 1}, {1024, 1}, {1056, 2}, {2176, 3}, {3840, 5}, {8000, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const auto spans = tile_spans(c.length, kWideTile, kTileOverlap);
    ASSERT_EQ(spans.size(), c.tiles);
    uint32_t owned_up_to = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
      const TileSpan& s = spans[i];
      EXPECT_LE(s.start + s.size, c.length);
      // Owned cells follow on from the previous tile's, inside the tile.
      EXPECT_EQ(s.own_begin, owned_up_to);
      EXPECT_GE(s.own_begin, s.start);
      EXPECT_LE(s.own_end, s.start + s.size);
      EXPECT_LT(s.own_begin, s.own_end);
      owned_up_to = s.own_end;
      // A tile owns nothing within half the overlap of an inner edge.
      if (i > 0) {
        EXPECT_GE(s.own_begin - s.start, kTileOverlap / 2);
      }
      if (i + 1 < spans.size()) {
        EXPECT_GE(s.start + s.size - s.own_end, kTileOverlap / 2);
      }
    }
    EXPECT_EQ(owned_up_to, c.length);
    EXPECT_EQ(spans.back().start + spans.back().size, c.length);
  }
}

TEST(PlanDetection, SmallImagesAreReadWholeLargeOnesNearTheirOwnScale) {
  struct Case {
    uint32_t w, h;
    uint32_t map_w, map_h;
    size_t tiles;
  } cases[] = {
      {640, 300, 640, 320, 1},       // as before: whole, sides rounded up to 32
      {960, 540, 960, 544, 1},       //
      {1280, 720, 1280, 736, 6},     // native scale from here on
      {2880, 1800, 2880, 1824, 24},  //
      {3840, 2160, 3840, 2176, 28},  //
      {1170, 8000, 1184, 8000, 30},  // tall: the whole height at native scale
      {3000, 60, 3008, 64, 6},       // a banner keeps its text height
      {5120, 2880, 5120, 2880, 60},  // 14.7 million pixels: within the budget
      {8000, 6000, 4640, 3488, 63},  // 48 million: scaled to the budget
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const DetectorPlan plan = plan_detection(c.w, c.h);
    EXPECT_EQ(plan.width, c.map_w);
    EXPECT_EQ(plan.height, c.map_h);
    EXPECT_EQ(plan.tiles.size(), c.tiles);
    EXPECT_LE(static_cast<uint64_t>(plan.width) * plan.height,
              kMaxDetectorPixels + 32 * (plan.width + plan.height));
    uint64_t owned = 0, read = 0;
    for (const DetectorTile& t : plan.tiles) {
      read += static_cast<uint64_t>(t.width) * t.height;
      EXPECT_EQ(t.width % 32, 0u);
      EXPECT_EQ(t.height % 32, 0u);
      EXPECT_LE(t.left + t.width, plan.width);
      EXPECT_LE(t.top + t.height, plan.height);
      owned += static_cast<uint64_t>(t.own_right - t.own_left) * (t.own_bottom - t.own_top);
    }
    // Every map cell is owned by exactly one tile.
    EXPECT_EQ(owned, static_cast<uint64_t>(plan.width) * plan.height);
    // Overlap and rounding add at most half to what the detector reads
    // (small tiles cost less per pixel than their overlap adds).
    EXPECT_LE(static_cast<double>(read), 1.5 * static_cast<double>(owned));
  }
}

// The height of an image's smallest common text scales it down to what the
// detector needs, and no further than the whole-image read; text smaller
// than that, or not known, leaves the plan as it was.
TEST(PlanDetection, LargeTextIsReadShrunkToTheHeightTheDetectorNeeds) {
  struct Case {
    uint32_t w, h;
    std::optional<uint32_t> text;
    uint32_t map_w, map_h;
    size_t tiles;
  } cases[] = {
      {1170, 8000, std::nullopt, 1184, 8000, 30},  // as before
      {1170, 8000, 10, 1184, 8000, 30},            // small text: its own scale
      {1170, 8000, kLegibleTextHeight, 1184, 8000, 30},
      {1170, 8000, 26, 928, 6176, 24},  // a tall capture of large text: 20 / 26 of it
      {3000, 60, 26, 2336, 64, 5},      // a banner of large text
      {3000, 60, kLegibleTextHeight, 3008, 64, 6},
      {3840, 2160, 11, 3840, 2176, 28},  // screen text
      {1920, 1080, 40, 960, 544, 1},     // large text fits the whole-image read
      {1280, 720, 24, 1088, 608, 2},     // shrunk, still beyond the whole-image read
      {640, 300, 40, 640, 320, 1},       // small images as before, whatever their text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " text " +
                 (c.text ? std::to_string(*c.text) : "unknown"));
    const DetectorPlan plan = plan_detection(c.w, c.h, c.text);
    EXPECT_EQ(plan.width, c.map_w);
    EXPECT_EQ(plan.height, c.map_h);
    EXPECT_EQ(plan.tiles.size(), c.tiles);
    uint64_t owned = 0;
    for (const DetectorTile& t : plan.tiles)
      owned += static_cast<uint64_t>(t.own_right - t.own_left) * (t.own_bottom - t.own_top);
    EXPECT_EQ(owned, static_cast<uint64_t>(plan.width) * plan.height);
  }
}

TEST(EvenTileSide, TheFewestTilesEachNoLargerThanNeeded) {
  struct Case {
    uint32_t length, side;
  } cases[] = {
      {512, 512},    // one tile: the length itself
      {1024, 1024},  //
      {1184, 640},   // two tiles of 640 with 96 shared, not two of 1024
      {3840, 864},   // five tiles
      {8000, 992},   // nine tiles
      {2880, 1024},  // three tiles that need the whole side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const uint32_t side = even_tile_side(c.length, kWideTile, kTileOverlap);
    EXPECT_EQ(side, c.side);
    const auto spans = tile_spans(c.length, side, kTileOverlap);
    const auto widest = tile_spans(c.length, kWideTile, kTileOverlap);
    EXPECT_EQ(spans.size(), widest.size());
    EXPECT_EQ(spans.back().start + spans.back().size, c.length);
    // Neighbours still share at least the overlap.
    for (size_t i = 0; i + 1 < spans.size(); ++i)
      EXPECT_GE(spans[i].start + spans[i].size, spans[i + 1].start + kTileOverlap);
  }
}

// A 64 x 64 white image with the given pixels changed, and its centre tile.
struct BlankCase {
  const char* what;
  std::vector<std::pair<uint32_t, std::array<uint8_t, 3>>> pixels;  // index, colour
  bool blank;
};

TEST(TileIsBlank, OnlyATileWithoutEdgesIsSkipped) {
  constexpr uint32_t kSide = 64;
  const DetectorTile centre{16, 16, 32, 32, 16, 16, 48, 48};
  const BlankCase cases[] = {
      {"white", {}, true},
      {"a faint step of 11 levels", {{20 * kSide + 20, {244, 244, 244}}}, true},
      {"one dark pixel", {{40 * kSide + 40, {0, 0, 0}}}, false},
      {"a pale grey mark of 12 levels", {{30 * kSide + 17, {243, 243, 243}}}, false},
      {"red beside equally bright green",
       {{20 * kSide + 20, {200, 60, 60}}, {20 * kSide + 21, {60, 200, 60}}},
       false},
      {"ink outside the tile only", {{2 * kSide + 2, {0, 0, 0}}, {60 * kSide + 60, {0, 0, 0}}}, true},
      {"a mark on the tile's last row", {{47 * kSide + 30, {200, 200, 200}}}, false},
  };
  for (const BlankCase& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedImage image;
    image.width = image.height = kSide;
    image.pixels.assign(kSide * kSide * 3, 255);
    for (const auto& [index, colour] : c.pixels)
      std::copy(colour.begin(), colour.end(), image.pixels.begin() + index * 3);
    EXPECT_EQ(tile_is_blank(image, centre), c.blank);
  }
}

TEST(TileIsBlank, AGradualWallpaperIsSkippedAndTextOnItIsNot) {
  // A gradient of 60 levels across the tile: a level every half tile row.
  constexpr uint32_t kSide = 128;
  DecodedImage image;
  image.width = image.height = kSide;
  image.pixels.resize(kSide * kSide * 3);
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        image.pixels[(y * kSide + x) * 3 + c] =
            static_cast<uint8_t>(60 + (x + y) * 60 / (2 * kSide) + 20 * c);
  const DetectorTile whole{0, 0, kSide, kSide, 0, 0, kSide, kSide};
  EXPECT_TRUE(tile_is_blank(image, whole));
  // A stroke of light text on it.
  for (uint32_t x = 40; x < 60; ++x) std::fill_n(image.pixels.begin() + (64 * kSide + x) * 3, 3, 250);
  EXPECT_FALSE(tile_is_blank(image, whole));
}

TEST(PlanDetection, TheClosingOfALargeImageDoesNotGrowWithItsWidth) {
  EXPECT_EQ(plan_detection(3840, 2160).closing_radius, plan_detection(960, 540).closing_radius);
  EXPECT_EQ(plan_detection(5120, 2880).closing_radius, plan_detection(1280, 720).closing_radius);
}

}  // namespace
}  // namespace fenx
