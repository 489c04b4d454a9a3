/*
 * Tests label_items, which labels the `--text` string, then standard input, then each path in the
 * given order, handing each item to a labeler and printing one JSON line per item. A scripted
 * labeler returns canned replies and records every generation, so the tests can count model calls
 * and see which calls carried image tokens. Streams puts temporary files in place of standard
 * input, output and error, so both the label lines and the per-item timing lines can be read back
 * afterwards. The tests also cover stopping at the first failing item and the byte sniffing of
 * path_is_image.
 */
#include "bin/label_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "../stage_b/labeler/scripted_labeler_model.h"
#include "image/png_encoder.h"
#include "temp_dir.h"

namespace {

using fenx::testing::scripted_labeler;
using fenx::testing::ScriptedCalls;

// Three temporary files standing in for standard input, output and error.
class Streams {
 public:
  // The input is written and then rewound, so label_items reads standard input from its first
  // byte; with the default empty input it reads end of file at once.
  explicit Streams(const std::string& input = "") {
    for (std::FILE*& f : files_) f = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), files_[0]);
    std::rewind(files_[0]);
  }
  // Closing a std::tmpfile stream also removes its file.
  ~Streams() {
    for (std::FILE* f : files_) std::fclose(f);
  }
  // Slot 0 was filled with the input, and the other two are read back through out() and err().
  fenx::LabelStreams get() const { return {files_[0], files_[1], files_[2]}; }
  std::string out() const { return contents(files_[1]); }
  std::string err() const { return contents(files_[2]); }

 private:
  // The flush makes output still buffered in the stream reach the file before it is read back; the
  // rewind restarts reading at the beginning, so calling it twice returns the same text.
  static std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, got);
    return text;
  }
  std::FILE* files_[3] = {};
};

// Encodes a 4 by 4 image whose 48 RGB bytes all hold 90. A failed encode is reported with EXPECT
// and yields an empty string, so the tests that use it fail on content rather than crash.
std::string png_bytes() {
  const std::vector<uint8_t> rgb(4 * 4 * 3, 90);
  auto png = fenx::encode_png_rgb(rgb, 4, 4);
  EXPECT_TRUE(png.ok());
  return png.ok() ? png.value() : std::string();
}

// kReply is the canned model completion; kCompactLabel is the compact line it should produce, with
// the item name put in place of %s.
constexpr const char* kReply = R"({"title": "T", "tags": ["aws"]})";
constexpr const char* kCompactLabel = R"({"item":"%s","label":{"tags":["aws"],"title":"T"}})";

std::string compact_line(const std::string& item) {
  char line[256];
  std::snprintf(line, sizeof line, kCompactLabel, item.c_str());
  return std::string(line) + "\n";
}

TEST(LabelItems, LabelsTextThenStdinThenPathsInOrder) {
  testsupport::TempDir dir;
  const auto note = dir.write("note.txt", "buy milk");
  const auto picture = dir.write("shot.png", png_bytes());
  auto calls = std::make_shared<ScriptedCalls>();
  // One reply per item: the --text string, stdin, the picture and the note.
  calls->replies = {kReply, kReply, kReply, kReply};
  auto labeler = scripted_labeler(calls);
  Streams streams("from stdin");

  fenx::LabelArgs args;
  args.text = "from text";
  args.stdin = true;
  // The picture is listed before the note, and the output follows the list order.
  args.paths = {picture, note};
  args.compact = true;
  args.raw = true;  // no effect on the image
  ASSERT_TRUE(fenx::label_items(args, *labeler, streams.get()).ok());

  // With raw on, each text line carries the model's completion again as a JSON string, so its
  // quotes come back escaped.
  const std::string raw = std::string(R"({"item":"%s","label":{"tags":["aws"],"title":"T"},"raw":)") +
                          R"("{\"title\": \"T\", \"tags\": [\"aws\"]}"})";
  auto raw_line = [&](const std::string& item) {
    std::string line = raw;
    line.replace(line.find("%s"), 2, item);
    return line + "\n";
  };
  // The two non-file sources are named "--text" and "--stdin"; files are named by their path
  // string. The picture's line lacks the raw field even though raw is set.
  EXPECT_EQ(streams.out(), raw_line("--text") + raw_line("--stdin") + compact_line(picture.string()) +
                               raw_line(note.string()));
  ASSERT_EQ(calls->generations.size(), 4u);
  // Index 2 is the picture, the third item labeled, and only that generation carries image tokens.
  EXPECT_TRUE(calls->generations[2].image_tokens);
  // One timing line per text item, none for the image.
  const std::string err = streams.err();
  // Three lines for the three text items; the first starts with the bracketed item name.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3);
  EXPECT_EQ(err.rfind("[--text] ", 0), 0u);
  EXPECT_NE(err.find(" new, 9 ms (3 ms prefill)\n"), std::string::npos);
}

TEST(LabelItems, FailingPathStopsTheRunAfterWhatWasPrinted) {
  testsupport::TempDir dir;
  const auto first = dir.write("a.txt", "first");
  const auto pdf = dir.write("doc.pdf", std::string("%PDF-1.7\n\xe2\xe3\xcf\xd3\n", 14));
  const auto broken_png = dir.write("broken.png", png_bytes().substr(0, 40));
  const auto last = dir.write("z.txt", "never reached");
  // Each case places a bad path between a good first file and a last file that must never be read.
  struct Case {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {pdf, "read " + pdf.string() + ": stream did not contain valid UTF-8"},
      {dir.path() / "missing.txt",
       "read " + (dir.path() / "missing.txt").string() + ": No such file or directory (os error 2)"},
      {broken_png, "open " + broken_png.string() + ": invalid png image"},
  };
  // Each case gets a fresh labeler with a single reply, since only the first file should reach it;
  // generations of size 1 confirms that neither the failing path nor the last file was labeled.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto calls = std::make_shared<ScriptedCalls>();
    calls->replies = {kReply};
    auto labeler = scripted_labeler(calls);
    Streams streams;
    fenx::LabelArgs args;
    args.paths = {first, c.path, last};
    args.compact = true;
    auto status = fenx::label_items(args, *labeler, streams.get());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), c.error);
    EXPECT_EQ(streams.out(), compact_line(first.string()));
    EXPECT_EQ(calls->generations.size(), 1u);
  }
}

// With vision turned off, the labeler's own error comes back as is, without the "read <path>:" or
// "open <path>:" prefix that file errors carry.
TEST(LabelItems, LabelerErrorsFailTheItemWithoutPrefix) {
  testsupport::TempDir dir;
  const auto picture = dir.write("shot.png", png_bytes());
  auto calls = std::make_shared<ScriptedCalls>();
  calls->vision = false;
  auto labeler = scripted_labeler(calls);
  Streams streams;
  fenx::LabelArgs args;
  args.paths = {picture};
  auto status = fenx::label_items(args, *labeler, streams.get());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "vision tower not loaded");
  EXPECT_EQ(streams.out(), "");
}

// Blank text gets a null label. Without raw, the model is never called and no timing line is
// written. With raw, the model still runs once, and its reply, which yields no label, is printed
// as raw. Both layouts are the pretty, indented form, since compact is off.
TEST(LabelItems, BlankTextPrintsNullLabelAndRawStillRuns) {
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "parsed");
    auto calls = std::make_shared<ScriptedCalls>();
    calls->replies = {"Sorry, nothing to label."};
    auto labeler = scripted_labeler(calls);
    Streams streams;
    fenx::LabelArgs args;
    args.text = "  \n";
    args.raw = raw;
    ASSERT_TRUE(fenx::label_items(args, *labeler, streams.get()).ok());
    if (raw) {
      EXPECT_EQ(
          streams.out(),
          "{\n  \"item\": \"--text\",\n  \"label\": null,\n  \"raw\": \"Sorry, nothing to label.\"\n}\n");
      EXPECT_EQ(calls->generations.size(), 1u);
    } else {
      EXPECT_EQ(streams.out(), "{\n  \"item\": \"--text\",\n  \"label\": null\n}\n");
      EXPECT_TRUE(calls->generations.empty());
      EXPECT_EQ(streams.err(), "");
    }
  }
}

// Invalid UTF-8 on standard input fails with the reader's message alone, with no item name in
// front.
TEST(LabelItems, StdinThatIsNotUtf8FailsWithTheReaderText) {
  auto calls = std::make_shared<ScriptedCalls>();
  auto labeler = scripted_labeler(calls);
  Streams streams("caf\xe9");
  fenx::LabelArgs args;
  args.stdin = true;
  auto status = fenx::label_items(args, *labeler, streams.get());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "stream did not contain valid UTF-8");
}

// Images are recognised by content, not by extension: PNG bytes in x.bin count as an image, while
// text in x.png does not. A missing path and a directory both give false rather than an error.
TEST(PathIsImage, SniffsTheFirstBytes) {
  testsupport::TempDir dir;
  EXPECT_TRUE(fenx::path_is_image(dir.write("x.bin", png_bytes())));
  EXPECT_FALSE(fenx::path_is_image(dir.write("x.png", "just text")));
  EXPECT_FALSE(fenx::path_is_image(dir.path() / "absent.png"));
  EXPECT_FALSE(fenx::path_is_image(dir.path()));
}

}  // namespace
