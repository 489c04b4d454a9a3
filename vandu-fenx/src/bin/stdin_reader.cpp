#include "bin/stdin_reader.h"

#include <cerrno>

#include "util/system_error_text.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {
Error read_error() { return make_error(system_error_text(errno ? errno : EIO)); }
}  // namespace

Result<std::string> read_all_utf8(std::FILE* in) {
  std::string data;
  char buf[65536];
  for (;;) {
    size_t got = std::fread(buf, 1, sizeof buf, in);
    data.append(buf, got);
    if (got < sizeof buf) {
      if (std::ferror(in)) return read_error();
      break;
    }
  }
  if (!is_valid_utf8(data)) return make_error(kInvalidUtf8Message);
  return data;
}

Result<std::optional<std::string>> LineReader::next() {
  std::string line;
  bool any = false;
  bool terminated = false;
  for (;;) {
    int c = getc_unlocked(in_);
    if (c == EOF) {
      if (std::ferror(in_)) return read_error();
      if (!any) return std::optional<std::string>();
      break;
    }
    any = true;
    if (c == '\n') {
      terminated = true;
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (terminated && !line.empty() && line.back() == '\r') line.pop_back();
  if (!is_valid_utf8(line)) return make_error(kInvalidUtf8Message);
  return std::optional<std::string>(std::move(line));
}

}  // namespace fenx
