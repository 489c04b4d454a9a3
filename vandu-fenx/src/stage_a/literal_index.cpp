#include "stage_a/literal_index.h"

#include <algorithm>
#include <cstdlib>

#include "stage_a/gated_patterns.h"
#include "stage_a/pattern_gates.h"

namespace fenx {

namespace {

std::string lowered(std::string_view literal) {
  std::string out(literal);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  return out;
}

std::vector<std::string_view> placed_literals(const GateSpec& spec) {
  std::vector<std::string_view> literals = line_search_literals(spec);
  for (std::string_view literal : start_search_literals(spec)) literals.push_back(literal);
  return literals;
}

}  // namespace

const LiteralIndex& LiteralIndex::of_every_row() {
  static const LiteralIndex index(every_gated_pattern());
  return index;
}

LiteralIndex::LiteralIndex(const std::vector<const GatedPattern*>& rows) {
  groups_.push_back(std::make_unique<Group>());
  for (const GatedPattern* row : rows) {
    const std::vector<std::string_view> literals = placed_literals(row->gate);
    if (literals.empty()) continue;
    const bool short_literal = std::any_of(literals.begin(), literals.end(),
                                           [](std::string_view l) { return l.size() < kShortLiteralBytes; });
    if (short_literal) {
      groups_.push_back(std::make_unique<Group>());
      groups_.back()->row = row->text;
    }
    std::vector<std::string>& kept = groups_[short_literal ? groups_.size() - 1 : 0]->literals;
    for (std::string_view literal : literals) {
      std::string key = lowered(literal);
      if (std::find(kept.begin(), kept.end(), key) == kept.end()) kept.push_back(std::move(key));
    }
    // More literals than the ids can hold is a table no test would pass.
    if (kept.size() > kMaxLiterals) std::abort();
  }
}

LiteralIndex::Placed LiteralIndex::placed(const GatedPattern& row,
                                          const std::vector<std::string_view>& literals) const {
  Placed placed;
  for (size_t g = 1; g < groups_.size(); ++g) {
    if (groups_[g]->row == row.text) placed.group = g;
  }
  const std::vector<std::string>& kept = groups_[placed.group]->literals;
  for (std::string_view literal : literals) {
    auto at = std::find(kept.begin(), kept.end(), lowered(literal));
    // A row's literals are in the index by construction.
    if (at == kept.end()) std::abort();
    placed.ids.set(static_cast<size_t>(at - kept.begin()));
  }
  return placed;
}

const LiteralPositions* LiteralIndex::for_subject(size_t group, size_t bytes) const {
  Group& g = *groups_[group];
  if (!g.compiled.load(std::memory_order_acquire)) {
    const size_t asked = g.asked_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (bytes < kMinSubjectBytes && asked < kCompileAfterBytes) return nullptr;
    std::call_once(g.once, [&g] {
      std::vector<std::string_view> views(g.literals.begin(), g.literals.end());
      if (!views.empty()) g.positions = LiteralPositions::compile(views);
      g.compiled.store(true, std::memory_order_release);
    });
  }
  if (bytes < kMinIndexedBytes) return nullptr;
  return g.positions ? &*g.positions : nullptr;
}

LiteralHits::LiteralHits(const LiteralIndex& index, std::string_view text)
    : index_(&index), text_(text), hits_(index.groups()) {}

const std::vector<LiteralPositions::Hit>* LiteralHits::hits(size_t group) const {
  auto& slot = hits_[group];
  if (!slot) {
    slot.emplace();
    if (const LiteralPositions* positions = index_->for_subject(group, text_.size())) {
      std::vector<LiteralPositions::Hit> found = positions->hits(text_);
      auto by_end = [](const LiteralPositions::Hit& a, const LiteralPositions::Hit& b) {
        return a.end < b.end;
      };
      if (!std::is_sorted(found.begin(), found.end(), by_end))
        std::stable_sort(found.begin(), found.end(), by_end);
      slot->emplace(std::move(found));
    }
  }
  return *slot ? &**slot : nullptr;
}

bool LiteralHits::serves(const LiteralIndex::Placed& literals) const {
  return hits(literals.group) != nullptr;
}

std::vector<size_t> LiteralHits::starts(const LiteralIndex::Placed& literals) const {
  std::vector<size_t> found;
  for (const LiteralPositions::Hit& hit : *hits(literals.group)) {
    if (literals.ids.test(hit.literal))
      found.push_back(hit.end - index_->length(literals.group, hit.literal));
  }
  // By end, literals of one length come out by start too.
  if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<size_t> LiteralHits::ends(const LiteralIndex::Placed& literals) const {
  std::vector<size_t> found;
  for (const LiteralPositions::Hit& hit : *hits(literals.group)) {
    if (literals.ids.test(hit.literal)) found.push_back(hit.end);
  }
  return found;
}

std::vector<size_t> LiteralHits::line_starts(const LiteralIndex::Placed& literals) const {
  std::vector<size_t> found;
  // Each byte is looked at once: the line feeds are sought only between one
  // occurrence and the next.
  size_t looked = 0;
  size_t line = 0;
  for (size_t end : ends(literals)) {
    const size_t last = end - 1;
    if (last >= looked) {
      const size_t feed = text_.substr(looked, last + 1 - looked).rfind('\n');
      if (feed != std::string_view::npos) line = looked + feed + 1;
      looked = last + 1;
    }
    if (found.empty() || found.back() != line) found.push_back(line);
  }
  return found;
}

}  // namespace fenx
