/*
 * Builds byte tries of added-token texts and finds them in input text. from_json reads the token
 * list into owned AddedToken objects, indexes them by id and by content, and files each in one of
 * two AddedTokenMatcher tries: the normalized one or the raw one. find walks the text left to
 * right, takes the longest trie match at each start byte, then applies the token's single_word,
 * lstrip and rstrip rules. The tries hold raw pointers to the AddedToken objects, which keep their
 * addresses because tokens_ owns them through unique_ptr.
 */
#include "added_tokens.h"

#include <algorithm>

#include "json_fields.h"
#include "unicode_chars.h"

namespace fenx::tok {

namespace {
// Steps back from `at` over UTF-8 continuation bytes (10xxxxxx) to the lead byte of the previous
// character, then decodes it. For "é" (C3 A9) with at=2, start moves from 1 to 0. Requires at > 0.
char32_t char_before(std::string_view text, size_t at) {
  size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return next_char(text, start);
}
}  // namespace

// Binary search in the node's byte-sorted child list. 0 can mean "no child" because node 0 is the
// root and never anyone's child.
uint32_t AddedTokenMatcher::child(uint32_t node, unsigned char b) const {
  const auto& c = nodes_[node].children;
  auto it =
      std::lower_bound(c.begin(), c.end(), b, [](const auto& p, unsigned char v) { return p.first < v; });
  return it != c.end() && it->first == b ? it->second : 0;
}

void AddedTokenMatcher::add(std::string_view pattern, const AddedToken* token) {
  if (pattern.empty()) return;
  // starts_ lets find skip, with one array lookup, any position whose byte starts no pattern.
  starts_[static_cast<unsigned char>(pattern[0])] = true;
  uint32_t node = 0;
  for (unsigned char b : pattern) {
    uint32_t next = child(node, b);
    if (next == 0) {
      next = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
      auto& c = nodes_[node].children;
      auto it =
          std::lower_bound(c.begin(), c.end(), b, [](const auto& p, unsigned char v) { return p.first < v; });
      // Inserting at the lower_bound position keeps the children sorted for child()'s binary
      // search.
      c.insert(it, {b, next});
    }
    node = next;
  }
  // The first declaration of a text wins.
  if (!nodes_[node].token) nodes_[node].token = token;
}

std::vector<AddedMatch> AddedTokenMatcher::find(std::string_view text) const {
  std::vector<AddedMatch> out;
  // Only the root node exists, so no pattern was added.
  if (empty()) return out;
  size_t previous_end = 0;
  for (size_t pos = 0; pos < text.size();) {
    if (!starts_[static_cast<unsigned char>(text[pos])]) {
      ++pos;
      continue;
    }
    const AddedToken* best = nullptr;
    size_t best_end = 0;
    uint32_t node = 0;
    // Walks the trie as far as the text allows and remembers the deepest node that ends a token.
    // With tokens "<a" and "<ab>" and the text "<ab>", best_end first becomes pos+2, then pos+4.
    for (size_t k = pos; k < text.size(); ++k) {
      node = child(node, static_cast<unsigned char>(text[k]));
      if (node == 0) break;
      if (nodes_[node].token) {
        best = nodes_[node].token;
        best_end = k + 1;
      }
    }
    if (!best) {
      ++pos;
      continue;
    }
    size_t begin = pos, end = best_end;
    // A refused single-word match still consumes its text, as the matcher
    // reports non-overlapping matches only.
    pos = best_end;
    if (best->single_word) {
      // Neighbouring characters are decoded as whole UTF-8 characters; a word character on either
      // side refuses the match.
      bool word_before = begin > 0 && is_word_char(char_before(text, begin));
      size_t after = end;
      bool word_after = end < text.size() && is_word_char(next_char(text, after));
      if (word_before || word_after) continue;
    }
    if (best->lstrip) {
      // lstrip widens the match leftwards over whitespace, but never into the previous match. For
      // "x  <m>" with lstrip on "<m>", begin moves from 3 to 1.
      while (begin > previous_end && is_whitespace(char_before(text, begin))) {
        size_t start = begin - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        begin = start;
      }
    }
    if (best->rstrip) {
      // rstrip takes all following whitespace and moves pos past it, so the next search starts
      // after the spaces.
      while (end < text.size()) {
        size_t next = end;
        if (!is_whitespace(next_char(text, next))) break;
        end = next;
      }
      pos = end;
    }
    out.push_back({begin, end, best->id});
    previous_end = end;
  }
  return out;
}

Result<AddedVocabulary> AddedVocabulary::from_json(const JsonValue& list, const Normalizer* normalizer) {
  AddedVocabulary vocab;
  // A null list gives an empty vocabulary: both matchers stay empty and find returns nothing.
  if (list.is_null()) return vocab;
  if (!list.is_array()) return make_error("\"added_tokens\" must be a list");
  for (const JsonValue& item : list.items()) {
    if (!item.is_object()) return make_error("an added token must be an object");
    auto t = std::make_unique<AddedToken>();
    auto id = field_u32(item, "id", 0);
    auto content = field_string(item, "content", "");
    auto special = field_bool(item, "special", false);
    auto single = field_bool(item, "single_word", false);
    auto lstrip = field_bool(item, "lstrip", false);
    auto rstrip = field_bool(item, "rstrip", false);
    // Every field is read before any is checked; the first failure in this check order is the one
    // reported.
    if (!id) return std::move(id).take_error();
    if (!content) return std::move(content).take_error();
    if (!special) return std::move(special).take_error();
    if (!single) return std::move(single).take_error();
    if (!lstrip) return std::move(lstrip).take_error();
    if (!rstrip) return std::move(rstrip).take_error();
    // normalized defaults to the opposite of special. Plain added tokens are matched in normalized
    // text, special ones in raw input, unless the token says otherwise.
    auto normalized = field_bool(item, "normalized", !*special);
    if (!normalized) return std::move(normalized).take_error();
    // field_u32 was given 0 as its default, so a missing "id" is caught here by looking for the
    // key itself.
    if (!item.find("id")) return make_error("an added token needs an \"id\"");
    t->id = *id;
    t->content = repair_utf8(*content);
    t->special = *special;
    t->single_word = *single;
    t->lstrip = *lstrip;
    t->rstrip = *rstrip;
    t->normalized = *normalized;
    // emplace never overwrites, so for a repeated id or content the lookups return the earliest
    // token.
    vocab.ids_.emplace(t->id, t.get());
    vocab.contents_.emplace(t->content, t.get());
    vocab.tokens_.push_back(std::move(t));
  }
  // The tries are filled only after the whole list is read, in list order, so for two tokens with
  // the same pattern the earlier one wins in add.
  for (const auto& t : vocab.tokens_) {
    if (t->normalized && normalizer) {
      std::string pattern = t->content;
      // Stored in normalized form because the normalized matcher is searched in normalized text.
      normalizer->normalize(pattern);
      vocab.normalized_.add(pattern, t.get());
    } else if (t->normalized) {
      // Without a normalizer the content is used unchanged, but the token still goes to the
      // normalized matcher.
      vocab.normalized_.add(t->content, t.get());
    } else {
      vocab.raw_.add(t->content, t.get());
    }
  }
  return vocab;
}

const AddedToken* AddedVocabulary::by_id(uint32_t id) const {
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

const AddedToken* AddedVocabulary::by_content(std::string_view content) const {
  auto it = contents_.find(content);
  return it == contents_.end() ? nullptr : it->second;
}

}  // namespace fenx::tok
