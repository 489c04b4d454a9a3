/*
 * Gathers the start- and line-search literals of every row into one list, lower-cased and each
 * kept once, so that a literal's id is its place in that list; the census is given the same list
 * as its placed literals, so the `literal` of each listed occurrence is this id. LiteralHits then
 * reads that list, ordered by end, and turns the occurrences of one row's ids into starts, ends or
 * line starts.
 */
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
  for (const GatedPattern* row : rows) {
    for (std::string_view literal : placed_literals(row->gate)) {
      std::string key = lowered(literal);
      // A linear search keeps first-seen order, and two literals equal but for the case of ASCII
      // letters get one id.
      if (std::find(literals_.begin(), literals_.end(), key) == literals_.end()) literals_.push_back(key);
    }
  }
  // More literals than the ids can hold is a table no test would pass.
  if (literals_.size() > kMaxLiterals) std::abort();
}

LiteralIndex::Ids LiteralIndex::ids_of(const std::vector<std::string_view>& literals) const {
  Ids ids;
  for (std::string_view literal : literals) {
    auto at = std::find(literals_.begin(), literals_.end(), lowered(literal));
    // A row's literals are in the index by construction.
    if (at == literals_.end()) std::abort();
    ids.set(static_cast<size_t>(at - literals_.begin()));
  }
  return ids;
}

LiteralHits::LiteralHits(const LiteralIndex& index, const GateCensus& census)
    : index_(&index), text_(census.text), hits_(census.placed_listed ? &census.placed : nullptr) {}

std::vector<size_t> LiteralHits::starts(const LiteralIndex::Ids& ids) const {
  std::vector<size_t> found;
  for (const LiteralCensus::Placed& hit : *hits_) {
    // The start is the end less the literal's length: "pw" ending at 10 starts at 8. hits_ is read
    // unchecked, so this is to be asked only when served().
    if (ids.test(hit.literal)) found.push_back(hit.end - index_->length(hit.literal));
  }
  // By end, literals of one length come out by start too.
  if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
  // Two literals can start at one place, such as "pass" and "password" both at 3; they give one
  // start.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<size_t> LiteralHits::ends(const LiteralIndex::Ids& ids) const {
  std::vector<size_t> found;
  for (const LiteralCensus::Placed& hit : *hits_) {
    if (ids.test(hit.literal)) found.push_back(hit.end);
  }
  return found;
}

std::vector<size_t> LiteralHits::line_starts(const LiteralIndex::Ids& ids) const {
  std::vector<size_t> found;
  // Each byte is looked at once: the line feeds are sought only between one
  // occurrence and the next.
  size_t looked = 0;
  size_t line = 0;
  for (size_t end : ends(ids)) {
    const size_t last = end - 1;
    if (last >= looked) {
      const size_t feed = text_.substr(looked, last + 1 - looked).rfind('\n');
      if (feed != std::string_view::npos) line = looked + feed + 1;
      looked = last + 1;
    }
    // The ends ascend, so the lines do too, and comparing with the last one is enough to keep each
    // line once.
    if (found.empty() || found.back() != line) found.push_back(line);
  }
  return found;
}

}  // namespace fenx
