// fenx run on fewer processors than the machine has (taskset, a container's
// CPU set) plans its threads for the processors it may use. The OCR engine's
// workers outlive the image that made them, so after one image request the
// resident process's thread count shows what the speed policy planned.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "../stage_b/ocr/ocr_fixtures.h"
#include "interactive_program.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using nlohmann::json;

// OCR at below-normal priority on a possibly busy machine; the bound only
// keeps a hung program from hanging the test.
constexpr int kAnswerTimeoutMs = 120000;

size_t threads_of(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator()));
}

TEST(ProcessorMask, SpeedPolicyPlansForTheProcessorsOfTheMask) {
  if (std::thread::hardware_concurrency() < 4) GTEST_SKIP() << "needs a machine of four processors or more";
  testsupport::TempDir home;
  testsupport::TempDir work;
  std::filesystem::create_directories(home.path() / "models");
  std::filesystem::copy_file(TESSERACT_ENG_MODEL, home.path() / "models" / "eng.traineddata");
  const std::string image =
      home.write("receipt.png", testing::render_text_png(work, testing::receipt_page())).string();
  const std::map<std::string, std::optional<std::string>> env = {
      {"HOME", home.path().string()},
      {"VANDU_FENX_HOME", home.path().string()},
      {"ORT_DYLIB_PATH", (home.path() / "no-runtime.so").string()},
      {"FENX_THREADS", std::nullopt},
      {"OMP_THREAD_LIMIT", std::nullopt},
      {"OMP_WAIT_POLICY", std::nullopt},
      {"OMP_NUM_THREADS", std::nullopt},
      {"OMP_DYNAMIC", std::nullopt},
      {"GOMP_SPINCOUNT", std::nullopt},
  };
  // `fast` takes every processor up to the OCR engine's cap of two: one
  // worker on one processor, two on two.
  struct Mask {
    const char* cpus;
    size_t threads;
  };
  for (const Mask& mask : {Mask{"0", 1}, Mask{"0,1", 2}}) {
    testsupport::InteractiveProgram fenx(
        "/usr/bin/taskset",
        {"-c", mask.cpus, FENX_EXE, "--speed", "fast", "classify", "--offline", "--serve"}, env);
    fenx.write(json{{"path", image}}.dump() + "\n");
    const auto answer = fenx.read_line(kAnswerTimeoutMs);
    ASSERT_TRUE(answer) << mask.cpus << ": " << fenx.err();
    const json record = json::parse(*answer);
    ASSERT_EQ(record["model_versions"]["ocr"], "tesseract-5-eng") << *answer;
    EXPECT_EQ(threads_of(fenx.pid()), mask.threads) << mask.cpus;
    EXPECT_EQ(fenx.finish(), 0) << fenx.err();
  }
}

}  // namespace
}  // namespace fenx
