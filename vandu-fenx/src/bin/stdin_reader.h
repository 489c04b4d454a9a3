#pragma once
// Standard input as the resident loops and `--stdin` read it: whole (checked
// to be UTF-8), or one line at a time, as bytes.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace fenx {

inline constexpr const char* kInvalidUtf8Message = "stream did not contain valid UTF-8";

// Reads everything up to end of input; fails on a read error or bad UTF-8.
Result<std::string> read_all_utf8(std::FILE* in);

// One line as read: its bytes, or, for a line longer than the reader's
// bound, only its length (the line itself was read and dropped).
struct InputLine {
  std::string_view text;
  bool too_long = false;
  size_t length = 0;
};

// Lines end at "\n"; the "\n" and a "\r" just before it are removed, and a
// last line needs no terminator (a "\r" at its end then stays). The input is
// read in blocks into one buffer that lives as long as the reader, so a
// line costs no allocation once the buffer has grown to fit the longest
// line; and a read returns as soon as a line is complete, never waiting for
// a whole block.
class LineReader {
 public:
  // A line longer than this is not held: it is skipped and reported.
  static constexpr size_t kDefaultMaxLine = 512u * 1024 * 1024;
  // One read takes up to this much: all that a widened pipe holds, several
  // large requests at once.
  static constexpr size_t kBlockBytes = 1024 * 1024;

  explicit LineReader(int fd, size_t max_line = kDefaultMaxLine) : fd_(fd), max_line_(max_line) {}
  // The next line, nothing at end of input, or the error that ends reading.
  // The line's bytes stay valid until the next call.
  Result<std::optional<InputLine>> next();

 private:
  // Reads more input after what the buffer holds; false at end of input.
  Result<bool> fill();
  // Drops the rest of an over-long line; its length so far is `length`.
  Result<std::optional<InputLine>> skip_rest(size_t length);

  int fd_;
  size_t max_line_;
  std::string buffer_;
  size_t start_ = 0;    // first byte not yet handed out
  size_t end_ = 0;      // one past the last byte read
  size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
  bool at_end_ = false;
};

}  // namespace fenx
