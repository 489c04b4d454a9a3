#pragma once
// A personal-data entity reduced to what the tests compare: its type, its
// span and its mask, printable in a failure message.
#include <cstdint>
#include <ostream>
#include <string>

namespace fenx_test {

struct FoundEntity {
  std::string type;
  uint64_t start;
  uint64_t end;
  std::string masked;
  bool operator==(const FoundEntity&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FoundEntity& f) {
  return out << f.type << "[" << f.start << "," << f.end << "] " << f.masked;
}

}  // namespace fenx_test
