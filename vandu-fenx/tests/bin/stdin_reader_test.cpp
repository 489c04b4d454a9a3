#include "bin/stdin_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads every line of `input`; the last entry is "ERROR:<message>" when
// reading stopped on an error.
std::vector<std::string> lines_of(const std::string& input) {
  std::string copy = input;
  std::FILE* f = fmemopen(copy.data(), copy.size(), "r");
  if (input.empty()) f = std::fopen("/dev/null", "r");
  fenx::LineReader reader(f);
  std::vector<std::string> out;
  for (;;) {
    auto next = reader.next();
    if (!next.ok()) {
      out.push_back("ERROR:" + next.error());
      break;
    }
    if (!next.value()) break;
    out.push_back(*next.value());
  }
  std::fclose(f);
  return out;
}

TEST(LineReader, SplitsOnLineFeedAndDropsTheCarriageReturnBeforeIt) {
  using V = std::vector<std::string>;
  EXPECT_EQ(lines_of(""), V{});
  EXPECT_EQ(lines_of("a\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(lines_of("a\r\n\r\nlast"), (V{"a", "", "last"}));
  EXPECT_EQ(lines_of("x\r"), (V{"x\r"}));
  EXPECT_EQ(lines_of("\n"), (V{""}));
  EXPECT_EQ(lines_of("caf\xc3\xa9\n"), (V{"caf\xc3\xa9"}));
}

TEST(LineReader, StopsAtTheFirstLineThatIsNotUtf8) {
  using V = std::vector<std::string>;
  EXPECT_EQ(lines_of("ok\n\xff\nnever\n"), (V{"ok", "ERROR:stream did not contain valid UTF-8"}));
}

TEST(ReadAllUtf8, WholeInputOrTheUtf8Error) {
  std::string good = "line one\nline two";
  std::FILE* f = fmemopen(good.data(), good.size(), "r");
  auto all = fenx::read_all_utf8(f);
  std::fclose(f);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(*all, good);

  std::string bad = "abc\xc3";
  f = fmemopen(bad.data(), bad.size(), "r");
  auto broken = fenx::read_all_utf8(f);
  std::fclose(f);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(), "stream did not contain valid UTF-8");
}

}  // namespace
