#include "stage_b/ocr/text_height.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ocr_fixtures.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using testsupport::TempDir;

const std::vector<std::string> kProse = {
    "Sync your clipboard across devices",   "Meet Maria for lunch at noon today",
    "Expected delivery on Tuesday morning", "Balance due before the end of June",
    "Files shared with the whole team now", "Quarterly report draft for review",
};

DecodedImage inverted(DecodedImage image) {
  for (uint8_t& v : image.pixels) v = static_cast<uint8_t>(255 - v);
  return image;
}

// Text rendered at 100 dpi: a size in points is 100 / 72 of it in pixels.
double pixels_of(int points) { return points * 100.0 / 72.0; }

TEST(CommonTextHeight, FollowsTheSizeOfTheText) {
  std::optional<uint32_t> smaller;
  for (int points : {10, 14, 20, 29, 40}) {
    SCOPED_TRACE(points);
    TempDir dir;
    const int leading = points * 2;
    const DecodedImage page = testing::render_text_image(
        dir, testing::TextPage{kProse, points * 24, 60 + leading * static_cast<int>(kProse.size()), points});
    for (const DecodedImage& image : {page, inverted(page)}) {
      const std::optional<uint32_t> height = common_text_height(image);
      ASSERT_TRUE(height.has_value());
      // Capitals and ascenders down to the baseline, more where a strip
      // holds a descender, less where it holds only small letters (large
      // text has few letters a strip): between half and all of its size.
      EXPECT_GE(*height, 0.5 * pixels_of(points));
      EXPECT_LE(*height, 1.0 * pixels_of(points));
    }
    const std::optional<uint32_t> height = common_text_height(page);
    if (smaller) EXPECT_GT(*height, *smaller);
    smaller = height;
  }
}

// A heading over body text: the body's size is the one that counts.
TEST(CommonTextHeight, TheSmallestCommonTextCounts) {
  TempDir body_dir, heading_dir;
  const DecodedImage body = testing::render_text_image(body_dir, testing::TextPage{kProse, 300, 200, 10});
  const DecodedImage heading =
      testing::render_text_image(heading_dir, testing::TextPage{{"Weekly notes"}, 300, 80, 36});
  ASSERT_EQ(body.width, heading.width);
  DecodedImage page = heading;
  page.height += body.height;
  page.pixels.insert(page.pixels.end(), body.pixels.begin(), body.pixels.end());
  const std::optional<uint32_t> both = common_text_height(page), alone = common_text_height(body);
  ASSERT_TRUE(both.has_value());
  ASSERT_TRUE(alone.has_value());
  EXPECT_LE(*both, *alone + 1);
}

TEST(CommonTextHeight, ImagesWithoutLinesOfTextTellNothing) {
  struct Case {
    const char* what;
    DecodedImage image;
  };
  std::vector<Case> cases;
  cases.push_back({"a blank page", testing::blank_image(800, 600)});
  DecodedImage noise = testing::blank_image(800, 600);
  std::mt19937 random(7);
  for (uint8_t& v : noise.pixels) v = static_cast<uint8_t>(random());
  cases.push_back({"noise", noise});
  DecodedImage rules = testing::blank_image(800, 600);
  for (uint32_t y = 0; y < rules.height; ++y)
    for (uint32_t x = 100; x < 800; x += 100) std::fill_n(rules.pixels.begin() + (y * 800 + x) * 3, 3, 0);
  cases.push_back({"vertical rules", rules});
  TempDir dir;
  cases.push_back(
      {"one short word", testing::render_text_image(dir, testing::TextPage{{"Total"}, 120, 60, 12})});
  for (const Case& c : cases) EXPECT_FALSE(common_text_height(c.image).has_value()) << c.what;
}

}  // namespace
}  // namespace fenx
