#pragma once
// An opt-in tally of where the pattern engines spend their time, for the
// stage-A benchmark: while a profile is set on a thread, each search that
// thread makes (a backtracking-engine call, a Vectorscan scan) adds its
// time and the bytes it was given to the row of its pattern. Off, a search
// pays one thread-local load.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fenx {

class RegexProfile {
 public:
  struct Row {
    std::string label;  // the pattern's text, or what a scan looks for
    size_t calls = 0;
    size_t bytes = 0;  // see add()
    uint64_t nanoseconds = 0;
  };

  // One search of the pattern or database `key`: `bytes` from where it
  // started to where it stopped (its match's end, else the subject's end;
  // an anchored try that fails counts none).
  void add(const void* key, std::string_view label, size_t bytes, uint64_t nanoseconds);
  // The rows, most time first.
  std::vector<Row> rows() const;

 private:
  std::unordered_map<const void*, Row> rows_;
};

// The profile that searches on this thread add to; nullptr (the default) for none.
void set_thread_regex_profile(RegexProfile* profile);
RegexProfile* thread_regex_profile();

// Times one search when a profile is set on this thread.
class ProfiledSearch {
 public:
  ProfiledSearch();
  bool on() const { return profile_ != nullptr; }
  void done(const void* key, std::string_view label, size_t bytes) const;

 private:
  RegexProfile* profile_;
  uint64_t start_ = 0;
};

}  // namespace fenx
