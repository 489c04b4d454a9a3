// FENX_THREADS and --speed size both OCR engines. The threads an engine makes
// outlive the image that made them (PP-OCR keeps its pool with the engine,
// the OpenMP runtime keeps its workers), so once the
// resident mode has answered one image request the process's thread count
// shows what the engine was given, without racing the work.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "interactive_program.h"
#include "models/speed.h"
#include "ocr_fixtures.h"
#include "platform/process.h"
#include "ppocr_models.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using nlohmann::json;

// An answer waits on OCR at below-normal priority on a possibly busy
// machine; the bound only keeps a hung program from hanging the test.
constexpr int kAnswerTimeoutMs = 120000;

size_t threads_of(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator()));
}

struct Engine {
  const char* model_id;
  bool needs_ppocr_models;
  // Threads of the whole process for the engine's thread count: the main
  // thread works too, so each pool adds one thread fewer than its count.
  std::function<size_t(uint64_t)> process_threads;
};

const Engine kTesseract = {"tesseract-5-eng", false, [](uint64_t n) { return static_cast<size_t>(n); }};
// The engine's own pool, whose threads read whole tiles and lines; its two
// sessions run each on the thread that calls them.
const Engine kPpOcr = {"ppocrv6-mobile@small", true, [](uint64_t n) { return static_cast<size_t>(n); }};

struct Setting {
  const char* name;
  std::vector<std::string> speed_args;
  std::optional<std::string> fenx_threads;
  uint64_t engine_threads;
};

std::vector<Setting> settings() {
  const uint64_t gentle =
      ocr_thread_count_for(Speed::gentle, std::nullopt, platform::logical_processor_count());
  return {
      {"FENX_THREADS=1", {}, "1", 1},
      {"FENX_THREADS=3", {}, "3", 3},
      {"FENX_THREADS=1 with --speed fast", {"--speed", "fast"}, "1", 1},
      {"--speed gentle", {"--speed", "gentle"}, std::nullopt, gentle},
  };
}

class OcrThreadsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home.path() / "models");
    std::filesystem::copy_file(TESSERACT_ENG_MODEL, home.path() / "models" / "eng.traineddata");
    image = home.write("receipt.png", testing::render_text_png(work, testing::receipt_page())).string();
  }

  void check(const Engine& engine) { check(engine, image); }

  void check(const Engine& engine, const std::string& image_path) {
    const std::string runtime =
        engine.needs_ppocr_models ? std::string(ORT_TEST_LIBRARY) : (home.path() / "no-runtime.so").string();
    for (const Setting& setting : settings()) {
      std::map<std::string, std::optional<std::string>> env = {
          {"HOME", home.path().string()},     {"VANDU_FENX_HOME", home.path().string()},
          {"ORT_DYLIB_PATH", runtime},        {"FENX_THREADS", setting.fenx_threads},
          {"OMP_THREAD_LIMIT", std::nullopt}, {"OMP_WAIT_POLICY", std::nullopt},
          {"OMP_NUM_THREADS", std::nullopt},  {"OMP_DYNAMIC", std::nullopt},
          {"GOMP_SPINCOUNT", std::nullopt},
      };
      std::vector<std::string> args = setting.speed_args;
      args.insert(args.end(), {"classify", "--offline", "--serve"});
      testsupport::InteractiveProgram fenx(FENX_EXE, args, env);
      fenx.write(json{{"path", image_path}}.dump() + "\n");
      const auto answer = fenx.read_line(kAnswerTimeoutMs);
      ASSERT_TRUE(answer) << setting.name << ": " << fenx.err();
      const json record = json::parse(*answer);
      ASSERT_EQ(record["model_versions"]["ocr"], engine.model_id) << setting.name << ": " << *answer;
      EXPECT_FALSE(record["extracted_text"].get<std::string>().empty()) << setting.name;
      EXPECT_EQ(threads_of(fenx.pid()), engine.process_threads(setting.engine_threads)) << setting.name;
      EXPECT_EQ(fenx.finish(), 0) << setting.name << ": " << fenx.err();
    }
  }

  testsupport::TempDir home;
  testsupport::TempDir work;
  std::string image;
};

TEST_F(OcrThreadsE2e, TesseractWorkersFollowTheThreadCount) { check(kTesseract); }

TEST_F(OcrThreadsE2e, PpOcrSessionsFollowTheThreadCount) {
  if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
  testing::plant_ppocr_models(home.path() / "models");
  check(kPpOcr);
}

// Lines of small Latin text are read a second time by Tesseract, one line at
// a time: that work is too short to share with workers, and it starts none.
TEST_F(OcrThreadsE2e, PpOcrReadsSmallLinesAgainWithoutOpenMpWorkers) {
  if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
  testing::plant_ppocr_models(home.path() / "models");
  // 10 pt at 100 dpi: 14 px text, whose lines are read again.
  const testing::TextPage page{{"Morning journal coffee", "Settings of the office"}, 400, 100, 10};
  const std::string small = home.write("small.png", testing::render_text_png(work, page)).string();
  check(kPpOcr, small);
}

}  // namespace
}  // namespace fenx
