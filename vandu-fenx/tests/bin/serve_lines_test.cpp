#include "bin/serve_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bin/embed_output.h"

namespace fenx {
namespace {

struct Served {
  Status status;
  std::string out;
  std::vector<std::string> seen;  // the lines handed to the answer, as passed
};

// Runs the loop over `input`; the answer echoes each line in brackets and
// fails on a line that reads "fail"; a refused line reads "<refused: why>".
Served serve(const std::string& input) {
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  Served served{{}, "", {}};
  served.status = serve_lines(
      fileno(in), out,
      [&](std::string_view line) -> Result<std::string> {
        served.seen.emplace_back(line);
        if (line == "fail") return make_error("answer failed");
        return "[" + std::string(line) + "]";
      },
      [](std::string_view problem) { return "<refused: " + std::string(problem) + ">"; });
  std::rewind(out);
  char buf[256];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, out)) > 0) served.out.append(buf, got);
  std::fclose(in);
  std::fclose(out);
  return served;
}

TEST(ServeLines, AnswersEveryNonBlankLineInOrderAndStopsAtTheFirstFailure) {
  struct Row {
    std::string input;
    bool ok;
    std::string error;
    std::string out;
    std::vector<std::string> seen;
  };
  const std::vector<Row> rows = {
      {"", true, "", "", {}},
      {"a\n\n  \t\n b \r\nlast", true, "", "[a]\n[ b ]\n[last]\n", {"a", " b ", "last"}},
      {"a\nfail\nb\n", false, "answer failed", "[a]\n", {"a", "fail"}},
      // A line that is not UTF-8 is refused, and the lines after it answered.
      {"a\n\xc3(\nb\n",
       true,
       "",
       "[a]\n<refused: stream did not contain valid UTF-8 at line 1 column 1>\n[b]\n",
       {"a", "b"}},
      {"\xff\xfe\n", true, "", "<refused: stream did not contain valid UTF-8 at line 1 column 1>\n", {}},
      {"caf\xe9 latin-1\nok",
       true,
       "",
       "<refused: stream did not contain valid UTF-8 at line 1 column 4>\n[ok]\n",
       {"ok"}},
      // Blank in any script's spaces: skipped; a mark or letter after any
      // run of them makes the line a request.
      {"\xE3\x80\x80\xC2\xA0\xE2\x80\xA8\t\xE2\x80\x83\nx\n", true, "", "[x]\n", {"x"}},
      {"\xE3\x80\x80 \xE2\x80\x83y\n\xE2\x80\x8B\n",
       true,
       "",
       "[\xE3\x80\x80 \xE2\x80\x83y]\n[\xE2\x80\x8B]\n",
       {"\xE3\x80\x80 \xE2\x80\x83y", "\xE2\x80\x8B"}},
      // Blank by its bytes but not UTF-8: still refused, never skipped.
      {" \x80 \n", true, "", "<refused: stream did not contain valid UTF-8 at line 1 column 2>\n", {}},
      {"\xE3\x80\x80\xE3\x80\n",
       true,
       "",
       "<refused: stream did not contain valid UTF-8 at line 1 column 4>\n",
       {}},
  };
  for (const Row& r : rows) {
    Served s = serve(r.input);
    EXPECT_EQ(s.status.ok(), r.ok) << r.input;
    if (!r.ok) {
      EXPECT_EQ(s.status.error(), r.error) << r.input;
    }
    EXPECT_EQ(s.out, r.out) << r.input;
    EXPECT_EQ(s.seen, r.seen) << r.input;
  }
}

TEST(Utf8Problem, NamesTheFirstByteThatBreaksUtf8) {
  EXPECT_EQ(utf8_problem("plain"), std::nullopt);
  EXPECT_EQ(utf8_problem("caf\xc3\xa9"), std::nullopt);
  EXPECT_EQ(utf8_problem("ab\xc3"), "stream did not contain valid UTF-8 at line 1 column 3");
  EXPECT_EQ(utf8_problem("\xed\xa0\x80"),
            "stream did not contain valid UTF-8 at line 1 column 1");  // surrogate
  EXPECT_EQ(utf8_problem("xy\xc0\xaf"), "stream did not contain valid UTF-8 at line 1 column 3");  // overlong
}

TEST(EmbeddingObject, ElementsAreTheFloatsWidenedToDouble) {
  const std::vector<float> vector = {0.1f, 1.0f, -0.5f, std::numeric_limits<float>::infinity()};
  EXPECT_EQ(render_embedding("m@1", vector, true),
            R"({"dim":4,"model":"m@1","vector":[0.10000000149011612,1.0,-0.5,null]})");
  EXPECT_EQ(render_embedding("m@1", {0.25f}, false),
            "{\n  \"dim\": 1,\n  \"model\": \"m@1\",\n  \"vector\": [\n    0.25\n  ]\n}");
  EXPECT_EQ(render_embedding("m@1", {}, true), R"({"dim":0,"model":"m@1","vector":[]})");
}

}  // namespace
}  // namespace fenx
