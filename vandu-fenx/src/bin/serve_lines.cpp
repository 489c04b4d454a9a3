#include "bin/serve_lines.h"

#include "bin/stdin_reader.h"
#include "util/unicode_space.h"

namespace fenx {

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
    // A reader that has gone away cannot take further answers: stop quietly
    // instead of working into the void.
    if (std::fwrite(reply.data(), 1, reply.size(), out) != reply.size() || std::fflush(out) != 0) {
      std::clearerr(out);
      return {};
    }
  }
}

}  // namespace fenx
