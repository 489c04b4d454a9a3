#include "stage_a/literal_census.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace fenx {

namespace {

constexpr uint32_t kRoot = 0;
constexpr uint32_t kNoEdge = UINT32_MAX;

// What is left to find of the literals ending in a state during a scan:
// nothing (no literal ends there, or all are found as words); only their
// occurrences as words; or everything.
constexpr uint8_t kSettled = 0;
constexpr uint8_t kWordsPending = 1;
constexpr uint8_t kUnseen = 2;

// A text is walked in this many parts side by side once each part would be
// at least kMinPartBytes long (and longer than every literal).
constexpr size_t kParts = 4;
constexpr size_t kMinPartBytes = 64;

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  return out;
}

bool is_ascii_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "internal error: literal census: %s\n", what);
  std::abort();
}

}  // namespace

LiteralCensus::LiteralCensus(const std::vector<std::string_view>& literals) : LiteralCensus({}, literals) {}

LiteralCensus::LiteralCensus(const std::vector<std::string_view>& literals,
                             const std::vector<std::string_view>& words) {
  Found wanted_as_word;
  for (const auto* list : {&literals, &words}) {
    for (std::string_view literal : *list) {
      if (literal.empty()) fail("empty literal");
      std::string f = folded(literal);
      size_t id = 0;
      while (id < literals_.size() && literals_[id] != f) ++id;
      if (id == literals_.size()) literals_.push_back(std::move(f));
      // Checked here, before the id marks the word set.
      if (id >= kMaxLiterals) fail("too many literals");
      if (list == &words) wanted_as_word.set(id);
    }
  }
  for (const std::string& l : literals_) overlap_ = std::max(overlap_, l.size() - 1);

  // Bytes that occur in no literal all share class 0; a text byte is folded
  // before its class is looked up.
  for (const std::string& l : literals_) {
    for (unsigned char c : l) {
      if (byte_class_[c] == 0) byte_class_[c] = static_cast<uint8_t>(class_count_++);
    }
  }
  for (unsigned c = 'A'; c <= 'Z'; ++c) byte_class_[c] = byte_class_[c + 32];

  // The trie, with kNoEdge where it has no edge.
  std::vector<uint32_t> trie(class_count_, kNoEdge);
  output_.emplace_back();
  for (size_t id = 0; id < literals_.size(); ++id) {
    uint32_t state = kRoot;
    for (unsigned char c : literals_[id]) {
      uint32_t& edge = trie[state * class_count_ + byte_class_[c]];
      if (edge == kNoEdge) {
        edge = static_cast<uint32_t>(output_.size());
        output_.emplace_back();
        trie.resize(trie.size() + class_count_, kNoEdge);
      }
      state = trie[state * class_count_ + byte_class_[c]];
    }
    output_[state].set(id);
  }

  // Breadth-first: every missing edge borrows the edge of the state's
  // longest proper suffix that is in the trie, and every state inherits the
  // literals that end at that suffix, giving a complete automaton.
  const size_t states = output_.size();
  std::vector<uint32_t> transitions(states * class_count_, kRoot);  // state x class: the next state
  std::vector<uint32_t> suffix(states, kRoot);
  std::deque<uint32_t> queue;
  for (size_t k = 0; k < class_count_; ++k) {
    uint32_t child = trie[k];
    if (child == kNoEdge) continue;
    transitions[k] = child;
    queue.push_back(child);
  }
  // Class 0 never leads anywhere: no literal holds such a byte.
  while (!queue.empty()) {
    uint32_t state = queue.front();
    queue.pop_front();
    output_[state] |= output_[suffix[state]];
    for (size_t k = 0; k < class_count_; ++k) {
      uint32_t child = trie[state * class_count_ + k];
      uint32_t fallback = transitions[suffix[state] * class_count_ + k];
      if (child == kNoEdge || k == 0) {
        transitions[state * class_count_ + k] = k == 0 ? kRoot : fallback;
        continue;
      }
      transitions[state * class_count_ + k] = child;
      suffix[child] = fallback;
      queue.push_back(child);
    }
  }
  // States are renumbered so that the accepting ones come last, which lets a
  // scan mark them in one stretch, and the table holds nothing but row
  // offsets, two bytes each when they fit.
  std::vector<uint32_t> renumbered(states);
  uint32_t next = 0;
  for (int accepting = 0; accepting < 2; ++accepting) {
    if (accepting) first_accepting_ = next;
    for (size_t s = 0; s < states; ++s) {
      if (output_[s].any() == (accepting == 1)) renumbered[s] = next++;
    }
  }
  while ((size_t{1} << row_shift_) < class_count_) ++row_shift_;
  const size_t row_width = size_t{1} << row_shift_;
  std::vector<uint32_t> steps(states * row_width, 0);
  std::vector<Found> output(states);
  for (size_t s = 0; s < states; ++s) {
    const uint32_t row = renumbered[s];
    output[row] = output_[s];
    for (size_t k = 0; k < class_count_; ++k) {
      steps[row * row_width + k] = renumbered[transitions[s * class_count_ + k]] << row_shift_;
    }
  }
  output_ = std::move(output);
  if (states * row_width <= size_t{UINT16_MAX} + 1) {
    narrow_steps_.assign(steps.begin(), steps.end());
  } else {
    wide_steps_ = std::move(steps);
  }
  ending_.resize(states);
  for (size_t s = 0; s < states; ++s) {
    for (size_t id = 0; id < literals_.size(); ++id) {
      if (output_[s].test(id) && wanted_as_word.test(id)) ending_[s].push_back(static_cast<uint16_t>(id));
    }
  }
}

size_t LiteralCensus::id_of(std::string_view literal) const {
  std::string f = folded(literal);
  for (size_t id = 0; id < literals_.size(); ++id) {
    if (literals_[id] == f) return id;
  }
  fail("unknown literal");
}

void LiteralCensus::record(uint32_t row, size_t last, std::string_view text, Scan& scan) const {
  const uint32_t state = row >> row_shift_;
  scan.found.anywhere |= output_[state];
  bool all_as_words = true;
  for (uint16_t id : ending_[state]) {
    if (scan.found.as_word.test(id)) continue;
    size_t start = last + 1 - literals_[id].size();
    bool bounded_before = start == 0 || !is_ascii_word_byte(text[start - 1]);
    bool bounded_after = last + 1 == text.size() || !is_ascii_word_byte(text[last + 1]);
    if (bounded_before && bounded_after) {
      scan.found.as_word.set(id);
    } else {
      all_as_words = false;
    }
  }
  scan.progress[state] = all_as_words ? kSettled : kWordsPending;
}

template <typename Step>
void LiteralCensus::walk(const Step* steps, std::string_view text, Scan& scan) const {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const uint8_t* classes = byte_class_.data();
  const uint8_t* progress = scan.progress.data();
  const unsigned shift = row_shift_;
  const size_t n = text.size();
  // Most steps into accepting states need no bookkeeping: the state is
  // settled, or only words are pending and a word byte follows. Those tests
  // stay in the loop.
  auto note = [&](uint32_t row, size_t last) {
    const uint8_t left = progress[row >> shift];
    if (left == kSettled) return;
    if (left == kWordsPending && last + 1 < n && is_ascii_word_byte(static_cast<char>(bytes[last + 1])))
      return;
    record(row, last, text, scan);
  };
  size_t done = 0;
  const size_t part = n / kParts;
  if (part >= kMinPartBytes && part > overlap_) {
    // Each step waits for the previous one's table load, so a long text is
    // cut into four parts that are walked side by side, their loads
    // overlapping. A part starts early by the longest literal but one byte:
    // every occurrence then lies wholly inside the part in which it ends, and
    // those seen twice in the overlap change nothing.
    const size_t b1 = part - overlap_;
    const size_t b2 = 2 * part - overlap_;
    const size_t b3 = 3 * part - overlap_;
    const size_t steps_each = part + overlap_;
    uint32_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    const unsigned char* q1 = bytes + b1;
    const unsigned char* q2 = bytes + b2;
    const unsigned char* q3 = bytes + b3;
    size_t i = 0;
    while (i < steps_each) {
      // The inner loop makes no calls, so that the four rows stay in
      // registers; it stops at the first step with something to record.
      for (; i < steps_each; ++i) {
        r0 = steps[r0 + classes[bytes[i]]];
        r1 = steps[r1 + classes[q1[i]]];
        r2 = steps[r2 + classes[q2[i]]];
        r3 = steps[r3 + classes[q3[i]]];
        if ((progress[r0 >> shift] | progress[r1 >> shift] | progress[r2 >> shift] | progress[r3 >> shift]) !=
            kSettled)
          break;
      }
      if (i == steps_each) break;
      note(r0, i);
      note(r1, b1 + i);
      note(r2, b2 + i);
      note(r3, b3 + i);
      ++i;
    }
    // The last part runs on to the end of the text from where it stopped.
    for (size_t last = b3 + steps_each; last < n; ++last) {
      r3 = steps[r3 + classes[bytes[last]]];
      note(r3, last);
    }
    done = n;
  }
  uint32_t row = 0;
  for (size_t i = done; i < n; ++i) {
    row = steps[row + classes[bytes[i]]];
    note(row, i);
  }
}

LiteralCensus::Occurrences LiteralCensus::found_in(std::string_view text) const {
  Scan scan{{}, std::vector<uint8_t>(output_.size(), kSettled)};
  std::fill(scan.progress.begin() + first_accepting_, scan.progress.end(), kUnseen);
  if (!narrow_steps_.empty()) {
    walk(narrow_steps_.data(), text, scan);
  } else {
    walk(wide_steps_.data(), text, scan);
  }
  return scan.found;
}

}  // namespace fenx
