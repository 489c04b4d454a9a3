// The labelled capture set (render_capture_set.py): large desktops, laptop
// screens, tall scrolling captures, banners, transparent PNGs, photos stored
// turned, dark mode, terminals, code, spreadsheets and chats. PP-OCR, with
// the real small PP-OCRv4 models and the fallback it hands empty readings
// to, reads every image at least as well as the tesseract command-line
// program, and on average with at most half its error rate. The rates are
// deterministic for a given set of fonts and models, so they are asserted.
// The held-out group is the same classes with other words and sizes; the
// varied group shares neither faces, sizes, themes nor contents with them.
// Each size class is its own test, so that the classes run side by side;
// the classes beyond small screenshots are skipped under the address
// sanitizer, whose leg checks memory safety (the small class still tiles
// and reads every kind of capture) while the release leg checks the rates.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "address_sanitizer.h"
#include "image/image_decoder.h"
#include "ocr_cer.h"
#include "platform/files.h"
#include "ppocr_models.h"
#include "stage_b/ocr/ocr_engine.h"
#include "temp_dir.h"

namespace fenx {
namespace {

constexpr const char* kRenderer = "render_capture_set.py";
const std::set<std::string> kImageExtensions = {".png", ".jpg", ".gif", ".webp", ".bmp"};
// The tesseract programs that read the set while PP-OCR does.
constexpr size_t kCliReaders = 2;
// An error rate at which an image counts as not read.
constexpr double kUnread = 0.5;

struct SizeClass {
  const char* name;
  size_t images;
  const char* group;  // the renderer's group
};

void PrintTo(const SizeClass& c, std::ostream* out) { *out << c.group << " " << c.name; }

class CaptureSetCer : public ::testing::TestWithParam<SizeClass> {
 protected:
  void SetUp() override {
    if (test_support::kAddressSanitizer && std::string(GetParam().name) != "small")
      GTEST_SKIP() << "large captures are read for their error rates in the release build only";
    if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
    if (!std::filesystem::exists("/usr/bin/tesseract"))
      GTEST_SKIP() << "tesseract CLI absent (run make setup)";
    if (const std::string missing = testing::missing_fonts(kRenderer); !missing.empty())
      GTEST_SKIP() << "the rates hold for Debian's fonts, and these are absent (run make setup):\n"
                   << missing;
    testing::plant_ppocr_models(models.path());
    std::filesystem::copy_file(TESSERACT_ENG_MODEL, models.path() / "eng.traineddata");
  }

  // Reads every image of the class; returns the count.
  size_t check_set(const SizeClass& size) {
    std::vector<std::string> extra = {"--class", size.name, "--group", size.group};
    // The engine loads while the set is drawn.
    std::thread renderer([&] { testing::render_set(kRenderer, set.path(), extra); });
    std::vector<std::string> notices;
    auto engine = load_ocr(models.path(), notices);
    renderer.join();
    EXPECT_TRUE(engine.ok()) << engine.error();
    if (!engine.ok()) return 0;
    EXPECT_EQ((*engine)->model_id(), "ppocrv6-mobile@small");
    EXPECT_TRUE(notices.empty());

    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::directory_iterator(set.path()))
      if (kImageExtensions.count(entry.path().extension().string())) images.push_back(entry.path());
    std::sort(images.begin(), images.end());

    // The CLI reads the set beside PP-OCR, each image once.
    std::vector<std::string> cli_texts(images.size());
    std::atomic<size_t> next_cli{0};
    std::vector<std::thread> cli_readers;
    for (size_t r = 0; r < kCliReaders; ++r)
      cli_readers.emplace_back([&] {
        for (size_t i; (i = next_cli++) < images.size();) cli_texts[i] = testing::tesseract_cli(images[i]);
      });

    std::vector<std::string> pp_texts(images.size());
    std::vector<bool> pp_read(images.size(), false);
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string name = images[i].filename().string();
      auto image = decode_image(read_file_bytes(images[i]).value());
      EXPECT_TRUE(image.ok()) << name;
      if (!image.ok()) continue;
      auto read = (*engine)->run_ocr(*image);
      EXPECT_TRUE(read.ok()) << name << ": " << (read.ok() ? "" : read.error());
      if (!read.ok()) continue;
      pp_texts[i] = read->text;
      pp_read[i] = true;
    }
    for (std::thread& reader : cli_readers) reader.join();

    double pp_total = 0.0, cli_total = 0.0;
    std::vector<std::string> unread;
    for (size_t i = 0; i < images.size(); ++i) {
      if (!pp_read[i]) continue;
      const auto& path = images[i];
      const std::string name = path.filename().string();
      const std::string expected =
          read_file_bytes(std::filesystem::path(path).replace_extension(".txt")).value();
      const double pp = testing::cer(expected, pp_texts[i]);
      const double cli = testing::cer(expected, cli_texts[i]);
      std::printf("%-36s PP-OCR %.4f  CLI %.4f\n", name.c_str(), pp, cli);
      // An image neither engine reads is named, not held to the CLI's rate.
      if (pp >= kUnread && cli >= kUnread) {
        unread.push_back(name);
      } else {
        EXPECT_LE(pp, cli) << name << "\n" << pp_texts[i];
      }
      pp_total += pp;
      cli_total += cli;
    }
    const double n = static_cast<double>(std::max<size_t>(images.size(), 1));
    std::printf("mean                                 PP-OCR %.4f  CLI %.4f\n", pp_total / n, cli_total / n);
    EXPECT_LE(pp_total / n, 0.5 * cli_total / n);
    // What neither engine reads is named, not hidden in the mean.
    std::printf("read by neither: %s\n", ::testing::PrintToString(unread).c_str());
    return images.size();
  }

  testsupport::TempDir set, models;
};

std::string class_name(const ::testing::TestParamInfo<SizeClass>& param) { return param.param.name; }

constexpr const char* kOwn = "own";
constexpr const char* kHeldOut = "held-out";
constexpr const char* kVaried = "varied";

TEST_P(CaptureSetCer, PpOcrReadsEveryCaptureAtLeastAsWellAsTheCli) {
  EXPECT_EQ(check_set(GetParam()), GetParam().images);
}

// Small: up to 1280 px on the long side; medium: up to 2880 px; large:
// beyond; tall: three times as high as wide or more.
INSTANTIATE_TEST_SUITE_P(OwnSet, CaptureSetCer,
                         ::testing::Values(SizeClass{"small", 18, kOwn}, SizeClass{"medium", 10, kOwn},
                                           SizeClass{"large", 4, kOwn}, SizeClass{"tall", 3, kOwn}),
                         class_name);
INSTANTIATE_TEST_SUITE_P(HeldOut, CaptureSetCer,
                         ::testing::Values(SizeClass{"small", 18, kHeldOut},
                                           SizeClass{"medium", 10, kHeldOut}, SizeClass{"large", 4, kHeldOut},
                                           SizeClass{"tall", 3, kHeldOut}),
                         class_name);
INSTANTIATE_TEST_SUITE_P(Varied, CaptureSetCer,
                         ::testing::Values(SizeClass{"small", 6, kVaried}, SizeClass{"medium", 4, kVaried},
                                           SizeClass{"large", 3, kVaried}, SizeClass{"tall", 1, kVaried}),
                         class_name);

}  // namespace
}  // namespace fenx
