/*
 * Gives an image one stage-A vote, photo or screenshot, with a score and a note. The EXIF camera
 * tags are asked first and win over everything else. A PNG without them is judged by its pixel
 * size, using the screen lengths and aspect ratios. Any other image gets a weak photo vote whose
 * note names its format.
 */
#include "stage_a/image_signals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "image/exif_reader.h"

namespace fenx {

namespace {

struct CameraTag {
  ExifDirectory directory;
  uint16_t tag;
};

// Tags only a camera writes: Make, Model, DateTimeOriginal, FNumber.
constexpr auto kCameraTags = std::to_array<CameraTag>({
    {ExifDirectory::primary, 0x010F},
    {ExifDirectory::primary, 0x0110},
    {ExifDirectory::exif, 0x9003},
    {ExifDirectory::exif, 0x829D},
});

// Lengths a screen side takes in pixels, short sides and long ones alike; looks_like_screen checks
// both sides of an image against them.
constexpr auto kScreenDimensions =
    std::to_array<uint32_t>({720,  750,  828,  1024, 1080, 1125, 1170, 1179, 1280, 1284, 1290, 1344, 1366,
                             1440, 1512, 1536, 1600, 1680, 1728, 1920, 2048, 2560, 2880, 3024, 3440, 3840});

// Long side over short side of common screens.
constexpr auto kScreenRatios =
    std::to_array<double>({16.0 / 9.0, 1.6, 4.0 / 3.0, 1.5, 7.0 / 3.0, 13.0 / 6.0, 20.0 / 9.0});
// Relative, not absolute: 1000 by 625 gives 1.6 and matches, while 1000 by 600 gives 1.667, 4.2%
// off 1.6 and 6.3% off 16/9, so it matches none.
constexpr double kRatioTolerance = 0.02;
// Sides below this length never count as a screen, whatever their ratio; the check also keeps the
// ratio's divisor from being zero.
constexpr uint32_t kMinScreenShortSide = 480;

struct Vote {
  std::string_view category;
  float score;
  std::string_view note;
};

// Confidence falls from camera tags to a screen-sized PNG, to any other PNG, to an untagged image
// of another format.
constexpr Vote kCameraPhoto{"photo", 0.75f, "exif_camera_tags"};
constexpr Vote kScreenSizedPng{"screenshot", 0.7f, "no_exif+screen_dims"};
constexpr Vote kOtherPng{"screenshot", 0.55f, "png_no_exif"};
constexpr float kOtherImageScore = 0.5f;

// The note of an image without camera tags names its format.
struct FormatNote {
  std::string_view mime;
  std::string_view note;
};

constexpr auto kFormatNotes = std::to_array<FormatNote>({
    {"image/jpeg", "jpeg_no_exif"},
    {"image/gif", "gif_no_exif"},
    {"image/webp", "webp_no_exif"},
    {"image/tiff", "tiff_no_exif"},
    {"image/bmp", "bmp_no_exif"},
    {"image/x-icon", "ico_no_exif"},
    {"image/heic", "heic_no_exif"},
    {"image/heif", "heif_no_exif"},
    {"image/avif", "avif_no_exif"},
    {"image/jxl", "jxl_no_exif"},
    {"image/qoi", "qoi_no_exif"},
    {"image/x-tga", "tga_no_exif"},
    {"image/vnd.ms-dds", "dds_no_exif"},
    {"image/vnd.radiance", "hdr_no_exif"},
    {"image/x-exr", "exr_no_exif"},
    {"image/x-farbfeld", "farbfeld_no_exif"},
    {"image/vnd.adobe.photoshop", "psd_no_exif"},
    {"image/x-portable-bitmap", "pnm_no_exif"},
    {"image/x-portable-graymap", "pnm_no_exif"},
    {"image/x-portable-pixmap", "pnm_no_exif"},
    {"image/x-portable-arbitrarymap", "pnm_no_exif"},
});
// Any other format, or none known.
constexpr std::string_view kUnknownFormatNote = "image_no_exif";

// Compares the whole type exactly, case included; no type or an unlisted one gives the generic
// note.
std::string_view format_note(const std::optional<std::string>& mime) {
  if (!mime) return kUnknownFormatNote;
  for (const FormatNote& row : kFormatNotes)
    if (row.mime == *mime) return row.note;
  return kUnknownFormatNote;
}

// EXIF that is absent or fails to read counts as no camera tag; any one of the four tags in its
// directory is enough.
bool has_camera_tag(std::string_view bytes) {
  std::optional<ExifData> exif = ExifData::read(bytes);
  if (!exif) return false;
  return std::any_of(kCameraTags.begin(), kCameraTags.end(),
                     [&](const CameraTag& camera) { return exif->has_tag(camera.directory, camera.tag); });
}

bool screen_aspect(uint32_t short_side, uint32_t long_side) {
  const double ratio = static_cast<double>(long_side) / static_cast<double>(short_side);
  return std::any_of(kScreenRatios.begin(), kScreenRatios.end(),
                     [&](double r) { return std::abs(ratio - r) / r < kRatioTolerance; });
}

// A 1920 by 1080 image passes on its long side alone and 2000 by 1250 on its ratio of 1.6. A 700
// by 500 image fails: its 1.4 ratio matches nothing and 500 is not a screen length.
bool looks_like_screen(uint32_t width, uint32_t height) {
  const uint32_t short_side = std::min(width, height);
  const uint32_t long_side = std::max(width, height);
  if (short_side < kMinScreenShortSide) return false;
  return is_screen_dimension(long_side) || screen_aspect(short_side, long_side) ||
         is_screen_dimension(short_side);
}

std::vector<Signal> one_vote(const Vote& vote) {
  return {make_signal(vote.category, vote.score, Stage::a_image, vote.note)};
}

}  // namespace

bool is_screen_dimension(uint32_t length) {
  return std::find(kScreenDimensions.begin(), kScreenDimensions.end(), length) != kScreenDimensions.end();
}

std::vector<Signal> image_signals(std::string_view bytes, uint32_t width, uint32_t height,
                                  const std::optional<std::string>& mime) {
  // Camera tags decide before the format, so a PNG that carries them is still a photo vote.
  if (has_camera_tag(bytes)) return one_vote(kCameraPhoto);
  if (mime && *mime == "image/png")
    return one_vote(looks_like_screen(width, height) ? kScreenSizedPng : kOtherPng);
  return one_vote({"photo", kOtherImageScore, format_note(mime)});
}

}  // namespace fenx
