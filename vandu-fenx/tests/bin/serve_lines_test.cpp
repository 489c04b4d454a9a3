#include "bin/serve_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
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
// fails on a line that reads "fail".
Served serve(const std::string& input) {
  std::string copy = input;
  std::FILE* in = input.empty() ? std::fopen("/dev/null", "r") : fmemopen(copy.data(), copy.size(), "r");
  std::FILE* out = std::tmpfile();
  Served served{{}, "", {}};
  served.status = serve_lines(in, out, [&](const std::string& line) -> Result<std::string> {
    served.seen.push_back(line);
    if (line == "fail") return make_error("answer failed");
    return "[" + line + "]";
  });
  std::rewind(out);
  char buf[256];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, out)) > 0) served.out.append(buf, got);
  std::fclose(in);
  std::fclose(out);
  return served;
}

TEST(ServeLines, AnswersNonBlankLinesInOrderAndStopsAtTheFirstFailure) {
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
      {"a\n\xc3(\nb\n", false, "stream did not contain valid UTF-8", "[a]\n", {"a"}},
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
