#include "bin/serve_lines.h"

#include <cerrno>

#include "bin/stdin_reader.h"
#include "extraction/utf8_scan.h"
#include "platform/process.h"
#include "util/system_error_text.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr std::string_view kWriteOutputFailed = "write standard output: ";
constexpr std::string_view kLineTooLong = "request line too long: ";
// Room for ten requests of 100 KB in the pipe from the caller: it can write
// the next while this one is answered, and the loop reads it in one go.
constexpr size_t kInputPipeBytes = 1024 * 1024;

// The line is known to be UTF-8 here: whether it is blank shows from its
// start, without a second check of the whole line.
bool blank_line(std::string_view line) { return trim_unicode_space_start(line).empty(); }

// Writes one answer line whole. A reader that closed the pipe has all the
// answers it wanted: stop quietly. Any other failure loses answers the
// reader waits for, so the command must fail rather than end as if all went
// well.
Result<bool> write_line(std::FILE* out, const std::string& reply) {
  platform::WholeWrite whole;
  errno = 0;
  if (std::fwrite(reply.data(), 1, reply.size(), out) == reply.size() && std::fflush(out) == 0) return true;
  const int err = errno != 0 ? errno : EIO;
  std::clearerr(out);
  if (err == EPIPE) return false;
  return make_error(std::string(kWriteOutputFailed) + system_error_text(err));
}

}  // namespace

std::optional<std::string> utf8_problem(std::string_view line) {
  if (is_valid_utf8(line)) return std::nullopt;
  size_t i = 0;
  char32_t c = 0;
  while (i < line.size()) {
    const size_t len = decode_utf8(line, i, c);
    if (len == 0) break;
    i += len;
  }
  return std::string(kInvalidUtf8Message) + " at line 1 column " + std::to_string(i + 1);
}

Status serve_lines(int in_fd, std::FILE* out, const LineAnswer& answer, const LineRefusal& refuse) {
  platform::finish_lines_before_stop_signals();
  platform::widen_pipe(in_fd, kInputPipeBytes);
  LineReader lines(in_fd);
  std::string reply;
  for (;;) {
    auto next = lines.next();
    if (!next.ok()) return std::move(next).take_error();
    if (!next.value()) return {};
    const InputLine& line = *next.value();
    if (line.too_long) {
      reply = refuse(std::string(kLineTooLong) + std::to_string(line.length) + " bytes");
    } else if (std::optional<std::string> problem = utf8_problem(line.text)) {
      reply = refuse(*problem);
    } else if (blank_line(line.text)) {
      continue;
    } else {
      auto text = answer(line.text);
      if (!text.ok()) return std::move(text).take_error();
      reply = std::move(text.value());
    }
    reply += '\n';
    auto written = write_line(out, reply);
    if (!written.ok()) return std::move(written).take_error();
    if (!written.value()) return {};
  }
}

}  // namespace fenx
