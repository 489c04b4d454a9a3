#include "stage_a/literal_census.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace fenx {

namespace {

constexpr uint32_t kRoot = 0;
constexpr uint32_t kNoEdge = UINT32_MAX;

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

LiteralCensus::LiteralCensus(const std::vector<std::string_view>& literals) {
  for (std::string_view literal : literals) {
    if (literal.empty()) fail("empty literal");
    std::string f = folded(literal);
    bool known = false;
    for (const std::string& l : literals_) known = known || l == f;
    if (!known) literals_.push_back(std::move(f));
  }
  if (literals_.size() > kMaxLiterals) fail("too many literals");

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
  while ((size_t{1} << row_shift_) < class_count_) ++row_shift_;
  const size_t row_width = size_t{1} << row_shift_;
  steps_.assign(states * row_width, 0);
  for (size_t s = 0; s < states; ++s) {
    for (size_t k = 0; k < class_count_; ++k) {
      uint32_t target = transitions[s * class_count_ + k];
      steps_[s * row_width + k] =
          static_cast<uint32_t>(target << row_shift_) | (output_[target].any() ? kAccepting : 0);
    }
  }
  ending_.resize(states);
  for (size_t s = 0; s < states; ++s) {
    for (size_t id = 0; id < literals_.size(); ++id) {
      if (output_[s].test(id)) ending_[s].push_back(static_cast<uint16_t>(id));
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

LiteralCensus::Occurrences LiteralCensus::found_in(std::string_view text) const {
  Occurrences found;
  // A state is settled once every literal ending in it is recorded both
  // ways; common punctuation then costs one test per occurrence.
  std::vector<uint8_t> settled(output_.size(), 0);
  const uint32_t* steps = steps_.data();
  const uint8_t* classes = byte_class_.data();
  uint32_t row = kRoot;
  for (size_t i = 0; i < text.size(); ++i) {
    row = steps[(row & ~kAccepting) + classes[static_cast<unsigned char>(text[i])]];
    if ((row & kAccepting) == 0) continue;
    const uint32_t state = state_of(row);
    if (settled[state]) continue;
    found.anywhere |= output_[state];
    bool all_as_words = true;
    for (uint16_t id : ending_[state]) {
      if (found.as_word.test(id)) continue;
      size_t start = i + 1 - literals_[id].size();
      bool bounded_before = start == 0 || !is_ascii_word_byte(text[start - 1]);
      bool bounded_after = i + 1 == text.size() || !is_ascii_word_byte(text[i + 1]);
      if (bounded_before && bounded_after) {
        found.as_word.set(id);
      } else {
        all_as_words = false;
      }
    }
    if (all_as_words) settled[state] = 1;
  }
  return found;
}

}  // namespace fenx
