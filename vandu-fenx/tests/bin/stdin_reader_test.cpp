#include "bin/stdin_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// A file holding `input`, read from its start through its descriptor.
struct InputFile {
  explicit InputFile(const std::string& input) : file(std::tmpfile()) {
    std::fwrite(input.data(), 1, input.size(), file);
    std::fflush(file);
    std::rewind(file);
  }
  ~InputFile() { std::fclose(file); }
  int fd() const { return fileno(file); }
  std::FILE* file;
};

// Reads every line of `input`; an over-long line reads "TOO LONG:<length>",
// and the last entry is "ERROR:<message>" when reading stopped on an error.
std::vector<std::string> lines_of(const std::string& input,
                                  size_t max_line = fenx::LineReader::kDefaultMaxLine) {
  InputFile in(input);
  fenx::LineReader reader(in.fd(), max_line);
  std::vector<std::string> out;
  for (;;) {
    auto next = reader.next();
    if (!next.ok()) {
      out.push_back("ERROR:" + next.error());
      break;
    }
    if (!next.value()) break;
    const fenx::InputLine& line = *next.value();
    out.push_back(line.too_long ? "TOO LONG:" + std::to_string(line.length) : std::string(line.text));
  }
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

// The reader hands out bytes: judging them is the loop's work, and a bad
// line must not end reading.
TEST(LineReader, LinesThatAreNotUtf8AreReadLikeAnyOther) {
  using V = std::vector<std::string>;
  EXPECT_EQ(lines_of("ok\n\xff\nnext\n"), (V{"ok", "\xff", "next"}));
  EXPECT_EQ(lines_of(std::string("a\0b\n", 4)), (V{std::string("a\0b", 3)}));
}

// Lines far longer than one read block, one after another, each whole.
TEST(LineReader, LongLinesAcrossManyBlocksComeWhole) {
  std::string input;
  std::vector<std::string> expected;
  constexpr size_t kBlock = fenx::LineReader::kBlockBytes;
  for (size_t length : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300000}, size_t{7},
                        kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 3, size_t{2}}) {
    expected.push_back(std::string(length, static_cast<char>('a' + expected.size())));
    input += expected.back() + "\n";
  }
  EXPECT_EQ(lines_of(input), expected);
}

// From a pipe, reads return whatever the writer has put in so far: lines
// cut at any place between two reads, or many lines in one, still come
// whole and in order.
TEST(LineReader, LinesFromAPipeWrittenInPiecesComeWhole) {
  std::vector<std::string> expected;
  std::string input;
  for (size_t i = 0; i < 40; ++i) {
    expected.push_back(std::string(i * 9973 % 300000, static_cast<char>('a' + i % 26)) + std::to_string(i));
    input += expected.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    const size_t pieces[] = {1, 7, 4096, 65536, 70001, 3, 1 << 20};
    size_t at = 0;
    for (size_t k = 0; at < input.size(); ++k) {
      const size_t n = std::min(pieces[k % std::size(pieces)], input.size() - at);
      const ssize_t put = ::write(fds[1], input.data() + at, n);
      if (put <= 0) break;  // what was read then differs from what was meant
      at += static_cast<size_t>(put);
    }
    ::close(fds[1]);
  });
  fenx::LineReader reader(fds[0]);
  std::vector<std::string> got;
  for (;;) {
    auto next = reader.next();
    ASSERT_TRUE(next.ok()) << next.error();
    if (!next.value()) break;
    got.emplace_back(next.value()->text);
  }
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(got, expected);
}

// A line past the bound is skipped whole and reported with its length; the
// lines after it read normally.
TEST(LineReader, OverLongLineIsSkippedAndReadingGoesOn) {
  using V = std::vector<std::string>;
  const std::string huge(200000, 'x');
  EXPECT_EQ(lines_of("first\n" + huge + "\nafter\n", 1000), (V{"first", "TOO LONG:200000", "after"}));
  EXPECT_EQ(lines_of(huge, 1000), (V{"TOO LONG:200000"}));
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
