#include "bin/serve_lines.h"

#include <cerrno>

#include "bin/stdin_reader.h"
#include "util/system_error_text.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {
constexpr std::string_view kWriteOutputFailed = "write standard output: ";
}  // namespace

Status serve_lines(std::FILE* in, std::FILE* out, const LineAnswer& answer) {
  LineReader lines(in);
  for (;;) {
    auto line = lines.next();
    if (!line.ok()) return std::move(line).take_error();
    if (!line.value()) return {};
    if (is_blank(*line.value())) continue;
    auto text = answer(*line.value());
    if (!text.ok()) return std::move(text).take_error();
    std::string reply = std::move(text.value());
    reply += '\n';
    errno = 0;
    if (std::fwrite(reply.data(), 1, reply.size(), out) != reply.size() || std::fflush(out) != 0) {
      const int err = errno != 0 ? errno : EIO;
      std::clearerr(out);
      // A reader that closed the pipe has all the answers it wanted: stop
      // quietly. Any other failure loses answers the reader waits for, so
      // the command must fail rather than end as if all went well.
      if (err == EPIPE) return {};
      return make_error(std::string(kWriteOutputFailed) + system_error_text(err));
    }
  }
}

}  // namespace fenx
