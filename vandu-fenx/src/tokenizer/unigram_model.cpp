/*
 * Cuts a word into vocabulary pieces by Viterbi search. from_json loads pieces in list order with
 * their scores. tokenize builds a lattice of piece nodes over byte ranges, keeps the best-scoring
 * node ending at each byte, and walks back from the word's end. Characters that no single piece
 * covers become unknown nodes, and push_unknown emits each run of them as byte pieces or one unk
 * id.
 */
#include "unigram_model.h"

#include <algorithm>
#include <cstdio>

#include "json_fields.h"
#include "unicode_chars.h"

namespace fenx::tok {

namespace {
// How far below the least likely piece an unknown character scores, so that
// any cut made of known pieces wins over one with unknown characters.
constexpr double kUnknownPenalty = 10.0;

struct Node {
  size_t begin;
  size_t end;
  uint32_t id;
  double score;      // of this piece alone
  double path;       // best total up to and including this piece
  int64_t previous;  // node index, -1 at the start of the word
};
}  // namespace

Result<std::unique_ptr<Model>> UnigramModel::from_json(const JsonValue& v) {
  auto m = std::make_unique<UnigramModel>();
  const JsonValue* vocab = v.find("vocab");
  if (!vocab || !vocab->is_array())
    return make_error("Unigram model needs a \"vocab\" list of [piece, score]");
  bool first = true;
  auto st = for_each_item(*vocab, [&](const JsonValue& entry) -> Status {
    if (!entry.is_array() || entry.items().size() != 2 || !entry.items()[0].is_string() ||
        !entry.items()[1].is_number())
      return make_error("a Unigram vocabulary entry must be [piece, score]");
    std::string_view piece = entry.items()[0].as_string();
    double score = entry.items()[1].as_number();
    // Ids follow list order, so scores_[id] is the score of the piece with that id.
    uint32_t id = static_cast<uint32_t>(m->scores_.size());
    m->vocab_.add(piece, id);
    m->scores_.push_back(score);
    m->min_score_ = first ? score : std::min(m->min_score_, score);
    // The longest piece in bytes bounds how far the lattice looks ahead from each position.
    m->max_piece_bytes_ = std::max(m->max_piece_bytes_, piece.size());
    first = false;
    return {};
  });
  if (!st) return std::move(st).take_error();
  if (const JsonValue* unk = v.find("unk_id"); unk && !unk->is_null()) {
    if (!unk->is_u32() || unk->as_number() >= static_cast<double>(m->scores_.size()))
      return make_error("Unigram \"unk_id\" is not an id of the vocabulary");
    m->unk_id_ = static_cast<uint32_t>(unk->as_number());
  }
  auto fallback = field_bool(v, "byte_fallback", false);
  if (!fallback) return std::move(fallback).take_error();
  m->byte_fallback_ = *fallback;
  return std::unique_ptr<Model>(std::move(m));
}

void UnigramModel::push_unknown(std::string_view text, std::vector<uint32_t>& ids) const {
  // Byte fallback is all or nothing: byte 0xE9 looks up "<0xE9>", and if any byte of the run lacks
  // its piece, the whole run becomes one unk id.
  if (byte_fallback_) {
    std::vector<uint32_t> bytes;
    for (unsigned char b : text) {
      char name[8];
      std::snprintf(name, sizeof name, "<0x%02X>", b);
      auto id = vocab_.find(name);
      if (!id) break;
      bytes.push_back(*id);
    }
    if (bytes.size() == text.size()) {
      ids.insert(ids.end(), bytes.begin(), bytes.end());
      return;
    }
  }
  // Reached only for runs of unknown nodes, and those exist only when unk_id_ is set.
  ids.push_back(*unk_id_);
}

Status UnigramModel::tokenize(std::string_view word, std::vector<uint32_t>& ids) const {
  std::vector<Node> nodes;
  // Best node ending at each byte position; ties keep the node found first.
  std::vector<int64_t> best_end(word.size() + 1, -1);
  // With the lowest piece score at -12, an unknown character scores -22.
  const double unk_score = min_score_ - kUnknownPenalty;
  for (size_t begin = 0; begin < word.size();) {
    size_t char_end = begin;
    next_char(word, char_end);
    double base = 0;
    int64_t previous = -1;
    // Every earlier character start added a node ending at its end, so best_end[begin] is set. All
    // nodes ending here start earlier and were added already, so this total is final.
    if (begin > 0) {
      previous = best_end[begin];
      base = nodes[static_cast<size_t>(previous)].path;
    }
    auto add = [&](size_t end, uint32_t id, double score) {
      int64_t index = static_cast<int64_t>(nodes.size());
      nodes.push_back({begin, end, id, score, base + score, previous});
      int64_t& best = best_end[end];
      if (best < 0 || nodes.back().path > nodes[static_cast<size_t>(best)].path) best = index;
    };
    bool has_single = false;
    // Candidate pieces grow one character at a time until they pass the longest piece or reach the
    // end of the word.
    for (size_t end = char_end; end <= word.size() && end - begin <= max_piece_bytes_;) {
      if (auto id = vocab_.find(word.substr(begin, end - begin))) {
        add(end, *id, scores_[*id]);
        has_single |= end == char_end;
      }
      if (end == word.size()) break;
      next_char(word, end);
    }
    // An unknown node is added only when the single character has no piece, even if longer pieces
    // start here.
    if (!has_single) {
      if (!unk_id_)
        return make_error("the text has a character the Unigram vocabulary lacks, and no unk_id is set");
      add(char_end, *unk_id_, unk_score);
    }
    begin = char_end;
  }
  // An empty word adds no nodes, best_end[0] stays -1, and no ids are pushed.
  std::vector<const Node*> path;
  for (int64_t k = best_end[word.size()]; k >= 0; k = nodes[static_cast<size_t>(k)].previous)
    path.push_back(&nodes[static_cast<size_t>(k)]);
  std::reverse(path.begin(), path.end());
  // Unknown characters in a row become one unknown piece.
  for (size_t i = 0; i < path.size(); ++i) {
    if (!unk_id_ || path[i]->id != *unk_id_) {
      ids.push_back(path[i]->id);
      continue;
    }
    size_t j = i;
    while (j + 1 < path.size() && path[j + 1]->id == *unk_id_) ++j;
    // Two unknown characters in a row give one push_unknown over their combined bytes.
    push_unknown(word.substr(path[i]->begin, path[j]->end - path[i]->begin), ids);
    i = j;
  }
  return {};
}

}  // namespace fenx::tok
