#include "stage_a/image_signals.h"

#include <gtest/gtest.h>

#include "../fixtures/image_fixtures.h"

namespace fenx {
namespace {

struct SizeCase {
  uint32_t width;
  uint32_t height;
  const char* mime;  // nullptr: none
  const char* category;
  float score;
  const char* note;
};

TEST(ImageSignals, VotesBySizeAndFormatWithoutCameraTags) {
  const SizeCase cases[] = {
      {1920, 1080, "image/png", "screenshot", 0.7f, "no_exif+screen_dims"},
      {1170, 2532, "image/png", "screenshot", 0.7f, "no_exif+screen_dims"},
      {1000, 1780, "image/png", "screenshot", 0.7f, "no_exif+screen_dims"},
      {1000, 2000, "image/png", "screenshot", 0.55f, "png_no_exif"},
      {400, 1920, "image/png", "screenshot", 0.55f, "png_no_exif"},
      {1000, 1000, "image/png", "screenshot", 0.55f, "png_no_exif"},
      {1080, 1300, "image/png", "screenshot", 0.7f, "no_exif+screen_dims"},
      // Other formats are named for what they are.
      {1920, 1080, "image/jpeg", "photo", 0.5f, "jpeg_no_exif"},
      {1920, 1080, "image/PNG", "photo", 0.5f, "image_no_exif"},
      {1920, 1080, "image/gif", "photo", 0.5f, "gif_no_exif"},
      {1920, 1080, "image/webp", "photo", 0.5f, "webp_no_exif"},
      {1920, 1080, "image/tiff", "photo", 0.5f, "tiff_no_exif"},
      {640, 480, "image/bmp", "photo", 0.5f, "bmp_no_exif"},
      {64, 64, "image/x-icon", "photo", 0.5f, "ico_no_exif"},
      {1920, 1080, "image/heic", "photo", 0.5f, "heic_no_exif"},
      {1920, 1080, "image/x-portable-pixmap", "photo", 0.5f, "pnm_no_exif"},
      {1920, 1080, "image/x-unknown", "photo", 0.5f, "image_no_exif"},
      {1920, 1080, nullptr, "photo", 0.5f, "image_no_exif"},
      {0, 0, "image/png", "screenshot", 0.55f, "png_no_exif"},
  };
  const std::string no_exif = fixtures::png(2, 2);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::optional<std::string> mime;
    if (c.mime != nullptr) mime = c.mime;
    std::vector<Signal> votes = image_signals(no_exif, c.width, c.height, mime);
    ASSERT_EQ(votes.size(), 1u);
    EXPECT_EQ(votes[0].category, c.category);
    EXPECT_FLOAT_EQ(votes[0].score, c.score);
    EXPECT_EQ(votes[0].note, c.note);
    EXPECT_EQ(votes[0].stage, Stage::a_image);
  }
}

TEST(ImageSignals, CameraTagsDecideFirst) {
  const std::string make = fixtures::exif_tiff({{0x010F, "Acme"}}, {});
  const std::string date_only = fixtures::exif_tiff({}, {{0x9003, "2023:01:02 03:04:05"}});
  const std::string software_only = fixtures::exif_tiff({{0x0131, "Screen Grabber 2"}}, {});
  struct Case {
    std::string bytes;
    const char* mime;
    const char* category;
    float score;
  } cases[] = {
      {fixtures::png_with_exif(8, 8, make), "image/png", "photo", 0.75f},
      {fixtures::jpeg_with_exif(8, 8, date_only), "image/jpeg", "photo", 0.75f},
      {fixtures::webp_with_exif(8, 8, make), "image/webp", "photo", 0.75f},
      {fixtures::png_with_exif(8, 8, software_only), "image/png", "screenshot", 0.7f},
      {fixtures::jpeg_with_exif(8, 8, software_only), "image/jpeg", "photo", 0.5f},
  };
  for (const Case& c : cases) {
    std::vector<Signal> votes = image_signals(c.bytes, 1920, 1080, std::string(c.mime));
    ASSERT_EQ(votes.size(), 1u);
    EXPECT_EQ(votes[0].category, c.category) << c.mime;
    EXPECT_FLOAT_EQ(votes[0].score, c.score) << c.mime;
  }
  EXPECT_EQ(image_signals(fixtures::png_with_exif(8, 8, make), 8, 8, std::string("image/png"))[0].note,
            "exif_camera_tags");
}

TEST(IsScreenDimension, ExactlyTheCommonLengths) {
  for (uint32_t yes : {720u, 1080u, 1170u, 1366u, 1920u, 3440u, 3840u})
    EXPECT_TRUE(is_screen_dimension(yes)) << yes;
  for (uint32_t no : {1365u, 1367u, 1200u, 2532u, 0u, 4096u}) EXPECT_FALSE(is_screen_dimension(no)) << no;
}

}  // namespace
}  // namespace fenx
