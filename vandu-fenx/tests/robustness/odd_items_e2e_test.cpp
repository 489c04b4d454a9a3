// What a clipboard folder may hold and a background enricher must survive:
// files far larger than memory, endless devices, FIFOs, request paths with a
// NUL byte, UTF-16 texts and texts that begin with a format's magic word.
// Each is one item's answer; the resident loop goes on with the next request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "interactive_program.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::TempDir;

// The address space fenx gets in these tests (KiB, as `ulimit -v` takes it):
// a few hundred megabytes above what the program needs, far below the large
// file, so that reading that whole would fail.
constexpr long kAddressSpaceKiB = 700'000;
// A sparse file: several gigabytes long, a few blocks on disk.
constexpr uintmax_t kHugeFileBytes = uintmax_t{5} << 30;
// Within the 256 MB that fenx reads, beyond what the limited address space
// leaves it: holding this file fails as an allocation.
constexpr uintmax_t kOverMemoryFileBytes = 250'000'000;
// The address space for the case above; see OutOfMemoryFileIsThatItemsError.
constexpr long kTightAddressSpaceKiB = 200'000;
constexpr long kKiBPerMiB = 1024;

// The address sanitizer reserves terabytes of shadow memory as the program
// starts, so no address-space limit lets a build with it start at all, and
// its allocator ends the process where an allocation fails instead of
// throwing. There the sanitizer's own cap on one allocation stands in for the
// limit: fenx holding a file it should have refused still fails the test.
constexpr bool kAddressSanitizer = test_support::kAddressSanitizer;

// fenx run through a shell that first lowers its address-space limit
// (setrlimit RLIMIT_AS in the child, inherited across exec), or, in a build
// with the address sanitizer, caps its allocations.
std::vector<std::string> limited_args(long kib, const std::vector<std::string>& fenx_args) {
  const std::string limit = kAddressSanitizer
                                ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=" +
                                      std::to_string(kib / kKiBPerMiB) + "\" exec \"$@\""
                                : "ulimit -v " + std::to_string(kib) + " && exec \"$@\"";
  std::vector<std::string> args = {"-c", limit, "sh", FENX_EXE};
  args.insert(args.end(), fenx_args.begin(), fenx_args.end());
  return args;
}

std::string data_file(const std::string& name) {
  std::ifstream in(std::string(FENX_TEST_DATA_DIR) + "/text_encodings/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string request_for(const std::string& path) { return json{{"path", path}}.dump() + "\n"; }

std::string error_line(const std::string& message) { return json{{"error", message}}.dump(); }

class OddItems : public ::testing::Test {
 protected:
  void SetUp() override {
    huge = (files.path() / "disk.img").string();
    std::ofstream(huge).close();
    fs::resize_file(huge, kHugeFileBytes);
    fifo = (files.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fifo_link = (files.path() / "pipe-link").string();
    fs::create_symlink(fifo, fifo_link);
    utf8_text = files.write("thanks.txt", data_file("man-db-thanks.utf8.txt")).string();
    utf16_text = files.write("thanks-unicode.txt", data_file("man-db-thanks.utf16le.txt")).string();
    gif_words = files.write("formats.txt", "GIF89a is an image format from 1989.\n").string();
  }

  testsupport::ProgramResult classify(long kib, const std::vector<std::string>& paths) {
    testsupport::ProgramRun run;
    run.executable = "/bin/sh";
    std::vector<std::string> fenx_args = {"classify", "--no-ml", "--compact"};
    fenx_args.insert(fenx_args.end(), paths.begin(), paths.end());
    run.args = limited_args(kib, fenx_args);
    run.feed_stdin = false;
    run.env["VANDU_FENX_HOME"] = home.path().string();
    return testsupport::run_program(run);
  }

  testsupport::InteractiveProgram serve(long kib) {
    return testsupport::InteractiveProgram("/bin/sh", limited_args(kib, {"classify", "--no-ml", "--serve"}),
                                           {{"VANDU_FENX_HOME", home.path().string()}});
  }

  TempDir home;
  TempDir files;
  std::string huge, fifo, fifo_link, utf8_text, utf16_text, gif_words;
};

TEST_F(OddItems, OneShotRefusesWhatItCannotReadWithAClearError) {
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {huge, "file too large: more than 256.0 MB"},
      {"/dev/zero", "is a character device, not a regular file"},
      {fifo, "is a FIFO, not a regular file"},
      {fifo_link, "is a FIFO, not a regular file"},
  };
  for (const Case& c : cases) {
    testsupport::ProgramResult r = classify(kAddressSpaceKiB, {c.path});
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(r.err, "error: read " + c.path + ": " + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(OddItems, ResidentModeAnswersEachOddItemAndGoesOn) {
  const std::string nul_path = utf8_text + std::string("\0.pdf", 5);
  struct Exchange {
    std::string request;
    std::string answer;  // the whole line
  };
  const Exchange exchanges[] = {
      {request_for(huge), error_line("read " + huge + ": file too large: more than 256.0 MB")},
      {request_for("/dev/zero"), error_line("read /dev/zero: is a character device, not a regular file")},
      {request_for(fifo), error_line("read " + fifo + ": is a FIFO, not a regular file")},
      {request_for(fifo_link), error_line("read " + fifo_link + ": is a FIFO, not a regular file")},
      // The path is not cut at the NUL: the file before it is not read.
      {request_for(nul_path), error_line("read " + nul_path + ": path contains a NUL byte")},
  };
  testsupport::InteractiveProgram fenx = serve(kAddressSpaceKiB);
  for (const Exchange& e : exchanges) {
    fenx.write(e.request);
    auto line = fenx.read_line();
    ASSERT_TRUE(line) << "no answer to " << e.request << "\nstderr: " << fenx.err();
    EXPECT_EQ(*line, e.answer);
  }
  fenx.write(R"({"text":"still answering after all that"})"
             "\n");
  auto line = fenx.read_line();
  ASSERT_TRUE(line) << fenx.err();
  EXPECT_EQ(json::parse(*line)["preview"], "still answering after all that");
  EXPECT_EQ(fenx.finish(), 0) << fenx.err();
  EXPECT_EQ(fenx.err(), "");
}

// Running out of memory inside one item answers that item with an error;
// the loop, and the process, go on.
TEST_F(OddItems, OutOfMemoryFileIsThatItemsError) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer ends the process where an allocation fails";
  const std::string big = (files.path() / "big.bin").string();
  std::ofstream(big).close();
  fs::resize_file(big, kOverMemoryFileBytes);
  testsupport::InteractiveProgram fenx = serve(kTightAddressSpaceKiB);
  fenx.write(request_for(big));
  auto line = fenx.read_line();
  ASSERT_TRUE(line) << fenx.err();
  EXPECT_EQ(*line, error_line("read " + big + ": Cannot allocate memory (os error 12)"));
  fenx.write(request_for(gif_words));
  line = fenx.read_line();
  ASSERT_TRUE(line) << fenx.err();
  EXPECT_EQ(json::parse(*line)["mime"], "text/plain");
  EXPECT_EQ(fenx.finish(), 0) << fenx.err();
}

json without_identity(json record) {
  for (const char* key : {"item_id", "created_at", "timing_ms"}) record.erase(key);
  return record;
}

// A UTF-16 text with its mark (what Windows editors save as "Unicode") is
// analysed as the text it holds: the same record as its UTF-8 original, but
// for the identity of the bytes.
TEST_F(OddItems, Utf16TextIsAnalysedLikeItsUtf8Original) {
  testsupport::ProgramResult r = classify(kAddressSpaceKiB, {utf16_text, utf8_text});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string utf16_line, utf8_line;
  ASSERT_TRUE(std::getline(lines, utf16_line));
  ASSERT_TRUE(std::getline(lines, utf8_line));
  const json utf16 = json::parse(utf16_line);
  const json utf8 = json::parse(utf8_line);
  EXPECT_EQ(utf16["mime"], "text/plain");
  EXPECT_EQ(utf16["preview"], "The following people have kindly donated translations to man-db:");
  EXPECT_EQ(utf16["labels"], json::array({"pii_present"}));
  ASSERT_FALSE(utf16["entities"].empty());
  EXPECT_EQ(without_identity(utf16), without_identity(utf8));
  EXPECT_NE(utf16["item_id"], utf8["item_id"]);
}

TEST_F(OddItems, TextThatBeginsWithAMagicWordIsText) {
  testsupport::ProgramResult r = classify(kAddressSpaceKiB, {gif_words});
  ASSERT_EQ(r.status, 0) << r.err;
  const json record = json::parse(r.out);
  EXPECT_EQ(record["source_kind"], "file");
  EXPECT_EQ(record["mime"], "text/plain");
  EXPECT_EQ(record["preview"], "GIF89a is an image format from 1989.");
  for (const json& row : record["provenance"]) {
    EXPECT_NE(row["signal"], "image_decode_failed");
  }
}

}  // namespace
