/*
 * Reads standard input either whole, checking that it is UTF-8, or one line at a time through
 * LineReader. next scans the buffer for a line feed and calls fill when none is there; lines come
 * back as views into the buffer. skip_rest takes over once a line outgrows the bound and discards
 * bytes until the next line feed. All three share start_, end_ and scanned_, with start_ +
 * scanned_ <= end_ <= buffer size.
 */
#include "bin/stdin_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "util/system_error_text.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

Error read_error(int error_number) {
  // An error number of zero becomes EIO, so the message always names some cause.
  return make_error(system_error_text(error_number ? error_number : EIO));
}

}  // namespace

Result<std::string> read_all_utf8(std::FILE* in) {
  std::string data;
  char buf[65536];
  for (;;) {
    size_t got = std::fread(buf, 1, sizeof buf, in);
    data.append(buf, got);
    // A short read means either end of input or an error; ferror tells the two apart.
    if (got < sizeof buf) {
      if (std::ferror(in)) return read_error(errno);
      break;
    }
  }
  if (!is_valid_utf8(data)) return make_error(kInvalidUtf8Message);
  return data;
}

Result<bool> LineReader::fill() {
  // Already handed-out bytes are reclaimed before the buffer is grown, so that freed room at the
  // front is reused first. When nothing is left, the move copies zero bytes.
  if (start_ > 0 && (start_ == end_ || end_ + kBlockBytes > buffer_.size())) {
    // Move what is left of the current line to the front before reading on.
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  // Growth at least doubles the buffer and always leaves kBlockBytes free after end_.
  if (end_ + kBlockBytes > buffer_.size()) buffer_.resize(std::max(buffer_.size() * 2, end_ + kBlockBytes));
  for (;;) {
    // A read may take all the free space after end_, which can be more than kBlockBytes.
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<size_t>(got);
      return true;
    }
    if (got == 0) return false;
    // A read interrupted by a signal is retried. Any other failure ends reading.
    if (errno != EINTR) return read_error(errno);
  }
}

Result<std::optional<InputLine>> LineReader::next() {
  for (;;) {
    const char* from = buffer_.data() + start_ + scanned_;
    // Only bytes past scanned_ are searched, so a long line is not rescanned from its start after
    // every fill.
    const void* lf = end_ > start_ + scanned_ ? std::memchr(from, '\n', end_ - start_ - scanned_) : nullptr;
    if (lf != nullptr) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - (buffer_.data() + start_));
      std::string_view line(buffer_.data() + start_, length);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      start_ += length + 1;
      scanned_ = 0;
      // An over-long but complete line is reported with empty text. Its length counts bytes after
      // the "\r" is removed.
      if (line.size() > max_line_) return std::optional<InputLine>(InputLine{{}, true, line.size()});
      return std::optional<InputLine>(InputLine{line, false, line.size()});
    }
    scanned_ = end_ - start_;
    if (at_end_) {
      // At end of input with no bytes left, reading returns an empty optional. Otherwise the
      // unterminated rest is the last line.
      if (start_ == end_) return std::optional<InputLine>();
      std::string_view line(buffer_.data() + start_, end_ - start_);
      start_ = end_;
      scanned_ = 0;
      return std::optional<InputLine>(InputLine{line, false, line.size()});
    }
    // The bound is checked before reading more, so the buffer stops growing once a partial line
    // passes max_line_.
    if (end_ - start_ > max_line_) return skip_rest(end_ - start_);
    auto more = fill();
    if (!more.ok()) return std::move(more).take_error();
    // Reaching end of input only sets the flag; the next loop turn then hands out whatever
    // remains.
    if (!more.value()) at_end_ = true;
  }
}

Result<std::optional<InputLine>> LineReader::skip_rest(size_t length) {
  // The buffer grew to the bound: give the memory back.
  std::string().swap(buffer_);
  start_ = end_ = scanned_ = 0;
  for (;;) {
    auto more = fill();
    if (!more.ok()) return std::move(more).take_error();
    if (!more.value()) {
      at_end_ = true;
      return std::optional<InputLine>(InputLine{{}, true, length});
    }
    const void* lf = std::memchr(buffer_.data(), '\n', end_);
    if (lf != nullptr) {
      const size_t rest = static_cast<size_t>(static_cast<const char*>(lf) - buffer_.data());
      // Bytes after the line feed stay in the buffer for the next call.
      start_ = rest + 1;
      return std::optional<InputLine>(InputLine{{}, true, length + rest});
    }
    // A block with no line feed adds its size to the skipped length and is discarded by resetting
    // end_.
    length += end_;
    end_ = 0;
  }
}

}  // namespace fenx
