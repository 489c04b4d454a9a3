#include "stage_a/literal_census.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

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
// A placed literal ends there: every occurrence is recorded.
constexpr uint8_t kPlaced = 3;

// White space, lower-case ASCII letters, signs and digits, about as often
// as they occur in text, most often first.
constexpr std::string_view kFrequentBytes = " etaoinsrhldcumfpgwybvkxjqz_.,-:/=()\n\"'0123456789";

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

std::atomic<uint64_t> next_serial{1};

// A thread's copies of one census's starting progress (of a scan that lists
// the placed literals and of one that does not), which each scan changes
// and puts back as it ends: a scan changes a few entries, and a copy of
// them all per text cost more than the walk of a short one.
struct ProgressCopies {
  uint64_t owner = 0;
  std::vector<uint8_t> plain;
  std::vector<uint8_t> placing;
  std::vector<uint32_t> changed;
};

thread_local ProgressCopies progress_copies;

// Puts the entries a scan changed back as they started, however the scan
// ends.
class ProgressRestore {
 public:
  ProgressRestore(uint8_t* progress, const uint8_t* initial, std::vector<uint32_t>& changed)
      : progress_(progress), initial_(initial), changed_(changed) {}
  ProgressRestore(const ProgressRestore&) = delete;
  ProgressRestore& operator=(const ProgressRestore&) = delete;
  ~ProgressRestore() {
    for (uint32_t index : changed_) progress_[index] = initial_[index];
    changed_.clear();
  }

 private:
  uint8_t* progress_;
  const uint8_t* initial_;
  std::vector<uint32_t>& changed_;
};

}  // namespace

LiteralCensus::LiteralCensus(const std::vector<std::string_view>& literals) : LiteralCensus({}, literals) {}

LiteralCensus::LiteralCensus(const std::vector<std::string_view>& literals,
                             const std::vector<std::string_view>& words)
    : LiteralCensus(literals, words, {}) {}

LiteralCensus::LiteralCensus(const std::vector<std::string_view>& literals,
                             const std::vector<std::string_view>& words,
                             const std::vector<std::string_view>& placed)
    : serial_(next_serial.fetch_add(1, std::memory_order_relaxed)) {
  Found wanted_as_word;
  std::vector<uint16_t> place_of;  // per id
  ids_.reserve(literals.size() + words.size() + placed.size());
  if (placed.size() >= kNoPlace) fail("too many placed literals");
  for (const auto* list : {&literals, &words, &placed}) {
    for (size_t k = 0; k < list->size(); ++k) {
      const std::string_view literal = (*list)[k];
      if (literal.empty()) fail("empty literal");
      if (literal.size() > UINT16_MAX) fail("literal too long");
      auto [at, added] = ids_.try_emplace(folded(literal), static_cast<uint16_t>(literals_.size()));
      if (added) {
        // Checked here, before the id marks the word set.
        if (literals_.size() >= kMaxLiterals) fail("too many literals");
        literals_.push_back(at->first);
      }
      if (list == &words) wanted_as_word.set(at->second);
      if (list == &placed) {
        place_of.resize(literals_.size(), kNoPlace);
        // Placed literals equal but for case would need two places per id.
        if (place_of[at->second] != kNoPlace) fail("placed literal given twice");
        place_of[at->second] = static_cast<uint16_t>(k);
      }
    }
  }
  place_of.resize(literals_.size(), kNoPlace);
  for (const std::string& l : literals_) overlap_ = std::max(overlap_, l.size() - 1);
  build_automaton(wanted_as_word, place_of);
}

size_t LiteralCensus::count_states() const {
  std::vector<std::string_view> sorted(literals_.begin(), literals_.end());
  std::sort(sorted.begin(), sorted.end());
  size_t states = 1;
  for (size_t i = 0; i < sorted.size(); ++i) {
    size_t common = 0;
    if (i > 0) {
      const size_t most = std::min(sorted[i].size(), sorted[i - 1].size());
      while (common < most && sorted[i][common] == sorted[i - 1][common]) ++common;
    }
    states += sorted[i].size() - common;
  }
  return states;
}

void LiteralCensus::build_automaton(const Found& wanted_as_word, const std::vector<uint16_t>& place_of) {
  // Bytes that occur in no literal all share class 0; a text byte is folded
  // before its class is looked up. The bytes most frequent in text take the
  // first classes, so that the steps a walk takes most often lie in the
  // first cache lines of their rows: on man pages a quarter fewer misses of
  // the nearest cache (as cachegrind counts them), at the same instructions.
  std::array<bool, 256> used{};
  for (const std::string& l : literals_) {
    for (unsigned char c : l) used[c] = true;
  }
  std::string by_frequency(kFrequentBytes);
  for (unsigned c = 0; c < 256; ++c) by_frequency.push_back(static_cast<char>(c));
  for (unsigned char c : by_frequency) {
    if (used[c] && byte_class_[c] == 0) byte_class_[c] = static_cast<uint8_t>(class_count_++);
  }
  for (unsigned c = 'A'; c <= 'Z'; ++c) byte_class_[c] = byte_class_[c + 32];
  // Rows are padded to a multiple of a power of two, the grain, so that a
  // step can name its row by the row's offset divided by the grain: the
  // table then fits two bytes a step for far more states, and a step costs
  // a shift and an add, as an offset would.
  const size_t prefix_states = count_states();
  while (prefix_states * ((class_count_ + (size_t{1} << step_shift_) - 1) >> step_shift_) >
             size_t{UINT16_MAX} &&
         (size_t{1} << step_shift_) < class_count_)
    ++step_shift_;
  const size_t grain = size_t{1} << step_shift_;
  const uint32_t width = static_cast<uint32_t>((class_count_ + grain - 1) / grain * grain);

  // The trie, one state per distinct prefix (the empty one is the root),
  // made from the sorted literals: each shares with the one before it the
  // states of their common prefix. Its edges are kept apart, grouped by the
  // state they leave.
  std::vector<uint16_t> sorted(literals_.size());
  for (size_t id = 0; id < sorted.size(); ++id) sorted[id] = static_cast<uint16_t>(id);
  std::sort(sorted.begin(), sorted.end(),
            [&](uint16_t a, uint16_t b) { return literals_[a] < literals_[b]; });
  struct Edge {
    uint32_t from;
    uint32_t to;
    uint8_t byte_class;
  };
  std::vector<Edge> edges;
  std::vector<uint32_t> own{kNoEdge};  // per state: the literal ending there, if any
  std::vector<uint32_t> path{kRoot};   // the states along the previous literal
  std::string_view previous;
  for (uint16_t id : sorted) {
    const std::string_view literal = literals_[id];
    size_t common = 0;
    while (common < literal.size() && common < previous.size() && literal[common] == previous[common])
      ++common;
    path.resize(common + 1);
    for (size_t depth = common; depth < literal.size(); ++depth) {
      const uint32_t state = static_cast<uint32_t>(own.size());
      own.push_back(kNoEdge);
      edges.push_back(Edge{path.back(), state, byte_class_[static_cast<unsigned char>(literal[depth])]});
      path.push_back(state);
    }
    own[path.back()] = id;
    previous = literal;
  }
  const size_t states = own.size();
  if (states != prefix_states) fail("trie size");
  std::vector<uint32_t> first_edge(states + 1, 0);
  for (const Edge& e : edges) ++first_edge[e.from + 1];
  for (size_t s = 0; s < states; ++s) first_edge[s + 1] += first_edge[s];
  std::vector<Edge> grouped(edges.size());
  {
    std::vector<uint32_t> at(first_edge.begin(), first_edge.end() - 1);
    for (const Edge& e : edges) grouped[at[e.from]++] = e;
  }

  // The step table, each step the next state's row offset over the grain
  // (a state's number times the rows' grains), completed breadth first: a
  // state's row is its longest proper suffix's row (complete already, being
  // nearer the root) with the state's own edges written over it. Class 0
  // never leads anywhere: no literal holds such a byte. Two bytes a step
  // when every value fits.
  const uint32_t grains = width >> step_shift_;
  std::vector<uint32_t> suffix(states, kRoot);  // each state's longest proper suffix, as a step value
  std::vector<uint32_t> order{kRoot};           // breadth first
  order.reserve(states);
  auto complete = [&](auto& steps) {
    using Step = typename std::remove_reference_t<decltype(steps)>::value_type;
    steps.assign(states * width, kRoot);
    for (size_t next = 0; next < order.size(); ++next) {
      const uint32_t state = order[next];
      Step* row = &steps[size_t{state} * width];
      if (state != kRoot)
        std::memcpy(row, &steps[size_t{suffix[state]} << step_shift_], width * sizeof(Step));
      for (uint32_t k = first_edge[state]; k < first_edge[state + 1]; ++k) {
        const Edge& e = grouped[k];
        suffix[e.to] = state == kRoot ? kRoot : row[e.byte_class];
        row[e.byte_class] = static_cast<Step>(e.to * grains);
        order.push_back(e.to);
      }
    }
  };
  if ((states - 1) * grains <= UINT16_MAX) {
    complete(narrow_steps_);
  } else {
    complete(wide_steps_);
  }

  // The literals ending in each state: its own, then those of its suffix
  // (whose list is complete, being nearer the root), each with whether it is
  // wanted as a word. A step's value over a power of two no greater than
  // the grains of a row is an index of its own per state.
  row_shift_ = 0;
  while ((uint32_t{2} << row_shift_) <= grains) ++row_shift_;
  const size_t indices = ((states - 1) * grains >> row_shift_) + 1;
  endings_.assign(indices, Ending{});
  initial_progress_.assign(indices, kSettled);
  placing_progress_.assign(indices, kSettled);
  for (const uint32_t state : order) {
    const size_t index = size_t{state} * grains >> row_shift_;
    Ending& ending = endings_[index];
    ending.begin = static_cast<uint32_t>(outputs_.size());
    if (own[state] != kNoEdge) {
      outputs_.push_back(
          Output{static_cast<uint16_t>(own[state]), wanted_as_word.test(own[state]), place_of[own[state]]});
    }
    if (state != kRoot) {
      const Ending inherited = endings_[suffix[state] >> row_shift_];
      for (uint32_t k = inherited.begin; k < inherited.end; ++k) outputs_.push_back(outputs_[k]);
    }
    ending.end = static_cast<uint32_t>(outputs_.size());
    if (ending.end != ending.begin) initial_progress_[index] = kUnseen;
    placing_progress_[index] = initial_progress_[index];
    for (uint32_t k = ending.begin; k < ending.end; ++k) {
      if (outputs_[k].place != kNoPlace) placing_progress_[index] = kPlaced;
    }
  }
  lengths_.resize(literals_.size());
  for (size_t id = 0; id < literals_.size(); ++id) lengths_[id] = static_cast<uint16_t>(literals_[id].size());
}

size_t LiteralCensus::id_of(std::string_view literal) const {
  auto found = ids_.find(folded(literal));
  if (found == ids_.end()) fail("unknown literal");
  return found->second;
}

void LiteralCensus::record(uint32_t row, size_t last, std::string_view text, Scan& scan, size_t part) const {
  const size_t index = progress_index(row);
  const Ending& ending = endings_[index];
  bool all_as_words = true;
  bool placed = false;
  for (uint32_t k = ending.begin; k < ending.end; ++k) {
    const Output& out = outputs_[k];
    scan.found.anywhere.set(out.id);
    if (out.place != kNoPlace && scan.places != nullptr) {
      placed = true;
      if (last >= scan.lists_from[part] && last < scan.lists_to[part]) {
        std::vector<Placed>& list = part == 0 ? *scan.places : scan.later_parts[part];
        list.push_back(Placed{static_cast<uint32_t>(last + 1), out.place});
      }
    }
    if (!out.as_word || scan.found.as_word[out.id]) continue;
    size_t start = last + 1 - lengths_[out.id];
    bool bounded_before = start == 0 || !is_ascii_word_byte(text[start - 1]);
    bool bounded_after = last + 1 == text.size() || !is_ascii_word_byte(text[last + 1]);
    if (bounded_before && bounded_after) {
      scan.found.as_word.set(out.id);
    } else {
      all_as_words = false;
    }
  }
  const uint8_t left = placed ? kPlaced : all_as_words ? kSettled : kWordsPending;
  if (scan.progress[index] != left) {
    scan.changed->push_back(static_cast<uint32_t>(index));
    scan.progress[index] = left;
  }
}

template <typename Step, class Layout>
void LiteralCensus::walk(const Step* steps, std::string_view text, Scan& scan, Layout layout) const {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const uint8_t* classes = byte_class_.data();
  const uint8_t* progress = scan.progress;
  const unsigned shift = layout.row_shift();
  const unsigned grain = layout.step_shift();
  const size_t n = text.size();
  // Most steps into accepting states need no bookkeeping: the state is
  // settled, or only words are pending and a word byte follows. Those tests
  // stay in the loop.
  auto note = [&](uint32_t row, size_t last, size_t lane) {
    const uint8_t left = progress[row >> shift];
    if (left == kSettled) return;
    if (left == kWordsPending && last + 1 < n && is_ascii_word_byte(static_cast<char>(bytes[last + 1])))
      return;
    record(row, last, text, scan, lane);
  };
  // One walk from `row` at byte `from` to the end, as lane `lane`: like the
  // side-by-side walk, its inner loop makes no call and stops only at a
  // step with something to record (short texts are walked so whole).
  auto run_on = [&](uint32_t row, size_t from, size_t lane) {
    for (size_t i = from; i < n; ++i) {
      for (; i < n; ++i) {
        row = steps[(row << grain) + classes[bytes[i]]];
        if (progress[row >> shift] != kSettled) break;
      }
      if (i == n) break;
      note(row, i, lane);
    }
  };
  size_t done = 0;
  const size_t part = n / kParts;
  scan.lists_to[0] = n;
  if (part >= kMinPartBytes && part > overlap_) {
    // Part k lists the ends from k * part on, up to the next part's: each
    // occurrence ending there lies wholly inside it.
    for (size_t k = 0; k < kParts; ++k) {
      scan.lists_from[k] = k * part;
      scan.lists_to[k] = k + 1 < kParts ? (k + 1) * part : n;
    }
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
        r0 = steps[(r0 << grain) + classes[bytes[i]]];
        r1 = steps[(r1 << grain) + classes[q1[i]]];
        r2 = steps[(r2 << grain) + classes[q2[i]]];
        r3 = steps[(r3 << grain) + classes[q3[i]]];
        if ((progress[r0 >> shift] | progress[r1 >> shift] | progress[r2 >> shift] | progress[r3 >> shift]) !=
            kSettled)
          break;
      }
      if (i == steps_each) break;
      note(r0, i, 0);
      note(r1, b1 + i, 1);
      note(r2, b2 + i, 2);
      note(r3, b3 + i, 3);
      ++i;
    }
    // The last part runs on to the end of the text from where it stopped.
    run_on(r3, b3 + steps_each, 3);
    done = n;
    if (scan.places != nullptr) {
      for (size_t k = 1; k < kParts; ++k)
        scan.places->insert(scan.places->end(), scan.later_parts[k].begin(), scan.later_parts[k].end());
    }
  }
  if (done < n) run_on(0, done, 0);
}

namespace {

// The shifts of a table's layout, as the literals built in give them (the
// walk then shifts by constants and indexes with a scaled address: a
// third fewer instructions a step), or as any other set of literals gives
// them.
struct BuiltInLayout {
  static constexpr unsigned kStepShift = 3;
  static constexpr unsigned kRowShift = 4;
  static constexpr unsigned step_shift() { return kStepShift; }
  static constexpr unsigned row_shift() { return kRowShift; }
};

struct AnyLayout {
  unsigned steps;
  unsigned rows;
  unsigned step_shift() const { return steps; }
  unsigned row_shift() const { return rows; }
};

}  // namespace

LiteralCensus::Occurrences LiteralCensus::found_in(std::string_view text, std::vector<Placed>* places) const {
  ProgressCopies& copies = progress_copies;
  if (copies.owner != serial_) {
    copies.plain = initial_progress_;
    copies.placing = placing_progress_;
    copies.owner = serial_;
  }
  Scan scan;
  scan.progress = places != nullptr ? copies.placing.data() : copies.plain.data();
  scan.changed = &copies.changed;
  const ProgressRestore restore(
      scan.progress, places != nullptr ? placing_progress_.data() : initial_progress_.data(), copies.changed);
  scan.places = places;
  if (narrow_steps_.empty()) {
    walk(wide_steps_.data(), text, scan, AnyLayout{step_shift_, row_shift_});
  } else if (step_shift_ == BuiltInLayout::kStepShift && row_shift_ == BuiltInLayout::kRowShift) {
    walk(narrow_steps_.data(), text, scan, BuiltInLayout{});
  } else {
    walk(narrow_steps_.data(), text, scan, AnyLayout{step_shift_, row_shift_});
  }
  return scan.found;
}

}  // namespace fenx
