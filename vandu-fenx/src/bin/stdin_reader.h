#pragma once
// Standard input as the resident loops and `--stdin` read it: whole, or one
// line at a time, always checked to be UTF-8.
#include <cstdio>
#include <optional>
#include <string>

#include "util/result.h"

namespace fenx {

inline constexpr const char* kInvalidUtf8Message = "stream did not contain valid UTF-8";

// Reads everything up to end of input; fails on a read error or bad UTF-8.
Result<std::string> read_all_utf8(std::FILE* in);

// Lines end at "\n"; the "\n" and a "\r" just before it are removed, and a
// last line needs no terminator (a "\r" at its end then stays).
class LineReader {
 public:
  explicit LineReader(std::FILE* in) : in_(in) {}
  // The next line, nothing at end of input, or the error that ends reading.
  Result<std::optional<std::string>> next();

 private:
  std::FILE* in_;
};

}  // namespace fenx
