#pragma once
// The labelled corpora keep one case per line with tab-separated fields; a
// field writes a line feed, a carriage return, a tab and a backslash as
// \n, \r, \t and \\ so that a case stays on its line.
#include <string>
#include <string_view>

namespace fenx_test {

inline std::string unescape_field(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out.push_back(field[i]);
      continue;
    }
    char next = field[++i];
    out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next);
  }
  return out;
}

}  // namespace fenx_test
