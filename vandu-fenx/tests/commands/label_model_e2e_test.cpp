// `fenx label` end to end on the stand-in labeler model (make_qwen_models.py),
// which replies with a fixed text byte by byte after any chat prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../stage_b/labeler/qwen_test_models.h"
#include "image/png_encoder.h"
#include "json/json_reader.h"
#include "run_program.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramResult;

// Short enough for both reply limits (48 and 60 tokens of one byte each).
constexpr const char* kReply = R"({"title":"Pay slip","tags":["Payroll","data"]})";
// Runs `label`, and `classify --label`, against generated labeler model files that answer every
// prompt with kReply. The program prints kLabel instead of the raw reply: the title is kept and
// the tags become just "payroll". The fixture builds full-size model files in a private home in
// SetUp. Each run sets the test runtime library and two threads and returns the status, standard
// output and standard error. The tests cover text and stdin items, raw output with timings, blank
// text, paths in order, the vision encoder, and classify's captions.
constexpr const char* kLabel = R"("label":{"tags":["payroll"],"title":"Pay slip"})";

class LabelWithModel : public ::testing::Test {
 protected:
  // --full-size gives the model files their real size, and --reply fixes the text the model
  // produces.
  void SetUp() override {
    ASSERT_TRUE(testing::make_qwen_test_models(models(), {"--full-size", "--reply", kReply}));
  }

  fs::path models() const { return home_.path() / "models"; }
  fs::path write(const std::string& name, const std::string& content) const {
    return home_.write(name, content);
  }

  // A uniform 40×30 grey RGB image. If encoding fails, the expectation fails and an empty file is
  // written in its place.
  fs::path png() const {
    const std::vector<uint8_t> rgb(40 * 30 * 3, 200);
    auto bytes = encode_png_rgb(rgb, 40, 30);
    EXPECT_TRUE(bytes.ok());
    return write("shot.png", bytes.ok() ? bytes.value() : "");
  }

  // input is fed on standard input. The runtime library comes from ORT_TEST_LIBRARY instead of the
  // models folder.
  ProgramResult run(const std::vector<std::string>& args, const std::string& input = "") const {
    testsupport::ProgramRun program;
    program.executable = FENX_EXE;
    program.args = args;
    program.stdin_text = input;
    program.env["HOME"] = home_.path().string();
    program.env["VANDU_FENX_HOME"] = home_.path().string();
    program.env["ORT_DYLIB_PATH"] = ORT_TEST_LIBRARY;
    program.env["FENX_THREADS"] = "2";
    return testsupport::run_program(program);
  }

 private:
  testsupport::TempDir home_;
};

// The expected one-line record for a path item, with the fixed label.
std::string compact(const std::string& item) { return "{\"item\":\"" + item + "\"," + kLabel + "}\n"; }

TEST_F(LabelWithModel, TextAndStdinInPrettyForm) {
  // The output lists --text before --stdin, although --stdin is given first.
  ProgramResult r = run({"label", "--stdin", "--text", "hello world"}, "from standard input\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string body =
      "  \"label\": {\n    \"tags\": [\n      \"payroll\"\n    ],\n    \"title\": \"Pay slip\"\n  }\n}\n";
  EXPECT_EQ(r.out, "{\n  \"item\": \"--text\",\n" + body + "{\n  \"item\": \"--stdin\",\n" + body);
  EXPECT_EQ(r.err, "");
}

TEST_F(LabelWithModel, RawRunsABlankTextAfterThePrimedPrompt) {
  // With --raw, a blank text still runs the model and the reply is echoed as a JSON string beside
  // the label.
  ProgramResult r = run({"label", "--raw", "--compact", "--text", "  "});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(R"({"item":"--text",)") + kLabel +
                       R"(,"raw":"{\"title\":\"Pay slip\",\"tags\":[\"Payroll\",\"data\"]}"})" + "\n");
  // The system prompt is primed, so only the item (2 bytes) and the chat
  // markers after it (19 tokens) are counted; the reply is 46 bytes.
  std::smatch m;
  // The counts trace as 2 item bytes plus 19 marker tokens, giving 21 prompt tokens, and 46 new
  // tokens, one for each byte of kReply. The captures are the total and prefill milliseconds.
  ASSERT_TRUE(std::regex_match(
      r.err, m, std::regex(R"(\[--text\] 21 prompt \+ 46 new, (\d+) ms \((\d+) ms prefill\)\n)")))
      << r.err;
  // Prefill time is part of the total, so it can never exceed it.
  EXPECT_LE(std::stoull(m[2]), std::stoull(m[1]));
}

TEST_F(LabelWithModel, BlankTextGivesNullAndOfflineChangesNothing) {
  // Without --raw a blank text gives a null label, with no timing line. With the model present,
  // --offline changes nothing.
  ProgramResult r = run({"label", "--offline", "--compact", "--text", " \n\t"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"item\":\"--text\",\"label\":null}\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(LabelWithModel, PathsInOrderUntilOneCannotBeRead) {
  const fs::path note = write("note.txt", "Payslip for March");
  const fs::path shot = png();
  // The 15 bytes are a PDF header whose second line is not valid UTF-8, so reading the file as
  // text fails.
  const fs::path pdf = write("doc.pdf", std::string("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", 15));
  const fs::path later = write("later.txt", "never labelled");
  ProgramResult r = run({"label", "--compact", note.string(), shot.string(), pdf.string(), later.string()});
  EXPECT_EQ(r.status, 1);
  // Items are printed one by one, so the two before the failing PDF appear and later.txt is never
  // reached.
  EXPECT_EQ(r.out, compact(note.string()) + compact(shot.string()));
  EXPECT_EQ(r.err, "error: read " + pdf.string() + ": stream did not contain valid UTF-8\n");
}

TEST_F(LabelWithModel, VisionEncoderLoadsOnlyForAnImage) {
  // A broken vision network (still of full size) only hurts a run that loads it.
  {
    // Overwrites the vision encoder with 200000 junk bytes: the file is still large but cannot
    // load.
    std::ofstream broken(models() / "qwen35-vision-encoder.q4f16.onnx", std::ios::binary | std::ios::trunc);
    broken << std::string(200'000, 'x');
  }
  const fs::path note = write("note.txt", "Payslip for March");
  ProgramResult text_only = run({"label", "--compact", note.string()});
  EXPECT_EQ(text_only.status, 0) << text_only.err;
  EXPECT_EQ(text_only.out, compact(note.string()));

  // With an image among the items, the encoder loads, and fails, before any item is printed, so
  // standard output stays empty.
  ProgramResult with_image = run({"label", "--compact", note.string(), png().string()});
  EXPECT_EQ(with_image.status, 1);
  EXPECT_EQ(with_image.out, "") << "the labeler loads before any item";
  const std::string vision_failed =
      "error: load " + (models() / "qwen35-vision-encoder.q4f16.onnx").string() + ": ";
  EXPECT_EQ(with_image.err.rfind(vision_failed, 0), 0u) << with_image.err;
}

// The pipeline loads the same labeler, with its vision encoder, for --label.
TEST_F(LabelWithModel, ClassifyWithLabelTitlesTextAndImageItems) {
  const fs::path shot = png();
  // classify --label titles the text item and the image item alike, one compact line each.
  ProgramResult r =
      run({"classify", "--offline", "--label", "--compact", "--text", "Payslip for March", shot.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  // Splits the output at each newline; a trailing piece with no newline is dropped.
  for (size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(r.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), 2u) << r.out;
  for (const std::string& line : lines) {
    JsonValue record;
    ASSERT_TRUE(read_json_text(line, record).ok()) << line;
    ASSERT_TRUE(record.find("caption")) << line;
    EXPECT_EQ(record.find("caption")->as_string(), "Pay slip");
    EXPECT_EQ(record.find("label_tags")->to_compact(), R"(["payroll"])");
    // The labeler's name and quantisation are recorded under model_versions.
    EXPECT_EQ(record.find("model_versions")->find("label")->as_string(), "qwen3.5-0.8b@q4f16");
  }
}

}  // namespace
}  // namespace fenx
