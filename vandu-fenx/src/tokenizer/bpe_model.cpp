/*
 * Loads a BPE model from its JSON description and splits a word into vocabulary ids. from_json
 * collects the merge list on a second thread while the vocabulary is parsed. load_merges then
 * resolves each merge's two tokens and its result to ids, on up to four threads, and ranks each
 * merge by its position in the list. tokenize answers repeated words from cache_ and otherwise
 * calls merge_word. merge_word maps each character to an id (or to byte-fallback ids, or to the
 * unknown token), then keeps applying the lowest-ranked merge available, using a priority queue
 * over a linked list of symbols.
 */
#include "bpe_model.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <queue>
#include <system_error>
#include <thread>

#include "json_fields.h"
#include "unicode_chars.h"

namespace fenx::tok {

namespace {
// Node of merge_word's doubly linked list. prev and next are indexes into the symbols vector, with
// -1 at either end. A merged-away symbol is marked dead rather than erased, so the indexes stay
// valid.
struct Symbol {
  uint32_t id;
  int32_t prev;
  int32_t next;
  bool alive;
};

// A possible merge of the symbol at `left` with its right neighbour, holding the rank and result
// it had when queued; by the time it is popped it may be stale. operator< is inverted because
// std::priority_queue pops its largest element.
struct Candidate {
  uint32_t rank;
  int32_t left;
  uint32_t result;
  // Lowest rank first; among equal ranks the leftmost pair.
  bool operator<(const Candidate& o) const { return rank != o.rank ? rank > o.rank : left > o.left; }
};

std::string byte_token(unsigned char b) {
  char name[8];
  // Two upper-case hex digits: byte 10 gives "<0x0A>".
  std::snprintf(name, sizeof name, "<0x%02X>", b);
  return name;
}
}  // namespace

namespace {
// Reads the merge list into views of the document's texts.
Status collect_merges(const JsonValue& list, std::vector<MergeText>& out) {
  if (!list.is_array()) return make_error("BPE \"merges\" must be a list");
  return for_each_item(list, [&](const JsonValue& item) -> Status {
    if (item.is_string()) {
      std::string_view s = item.as_string();
      // A string merge must contain exactly one space: "a b" splits into "a" and "b", while "ab"
      // or "a b c" is an error. Tokens that contain spaces need the list form.
      size_t space = s.find(' ');
      if (space == std::string_view::npos || s.find(' ', space + 1) != std::string_view::npos)
        return make_error("BPE merge \"" + std::string(s) + "\" is not two tokens separated by a space");
      out.push_back({s.substr(0, space), s.substr(space + 1)});
    } else if (item.is_array() && item.items().size() == 2 && item.items()[0].is_string() &&
               item.items()[1].is_string()) {
      out.push_back({item.items()[0].as_string(), item.items()[1].as_string()});
    } else {
      return make_error("a BPE merge must be \"a b\" or [\"a\", \"b\"]");
    }
    return {};
  });
}

// Large files have hundreds of thousands of merges: their ids are looked up
// on a few threads, then entered in rank order.
constexpr size_t kMergesPerThread = 50000;
constexpr size_t kMaxLoadThreads = 4;
}  // namespace

Result<std::unique_ptr<Model>> BpeModel::from_json(const JsonValue& v) {
  auto m = std::make_unique<BpeModel>();
  const JsonValue* vocab = v.find("vocab");
  if (!vocab) return make_error("BPE model needs a \"vocab\"");
  // The merge texts are read while the vocabulary is built: both are large.
  const JsonValue* merges = v.find("merges");
  std::vector<MergeText> merge_texts;
  Status merges_read;
  // The captured merges_read and merge_texts are written only by this lambda, and read only after
  // the join below.
  auto read_merges = [&] {
    if (merges && !merges->is_null()) merges_read = collect_merges(*merges, merge_texts);
  };
  std::thread reader;
  try {
    reader = std::thread(read_merges);
  } catch (const std::system_error&) {
    // With no thread available, the merges are read here, before the vocabulary.
    read_merges();
  }
  auto parsed = Vocab::from_object(*vocab);
  // The join comes before any early return, so the thread is never left running. A vocabulary
  // error is reported ahead of a merge error.
  if (reader.joinable()) reader.join();
  if (!parsed) return std::move(parsed).take_error();
  if (!merges_read) return std::move(merges_read).take_error();
  m->vocab_ = std::move(*parsed);

  auto unk = field_optional_string(v, "unk_token");
  auto prefix = field_optional_string(v, "continuing_subword_prefix");
  auto suffix = field_optional_string(v, "end_of_word_suffix");
  auto fuse = field_bool(v, "fuse_unk", false);
  auto fallback = field_bool(v, "byte_fallback", false);
  auto ignore = field_bool(v, "ignore_merges", false);
  if (!unk) return std::move(unk).take_error();
  if (!prefix) return std::move(prefix).take_error();
  if (!suffix) return std::move(suffix).take_error();
  if (!fuse) return std::move(fuse).take_error();
  if (!fallback) return std::move(fallback).take_error();
  if (!ignore) return std::move(ignore).take_error();
  // Only an absent, null or zero dropout is accepted.
  if (const JsonValue* d = v.find("dropout"); d && !d->is_null() && !(d->is_number() && d->as_number() == 0))
    return make_error("BPE dropout is not supported");
  if (*unk) {
    m->unk_token_ = **unk;
    // unk_id_ stays empty when the token is missing from the vocabulary. This fails only later, in
    // merge_word, once an unknown character is met.
    m->unk_id_ = m->vocab_.find(**unk);
  }
  m->prefix_ = prefix->value_or("");
  m->suffix_ = suffix->value_or("");
  m->fuse_unk_ = *fuse;
  m->byte_fallback_ = *fallback;
  m->ignore_merges_ = *ignore;

  // Runs after prefix_ is set, because load_merges strips that prefix from each merge's right
  // token.
  if (auto st = m->load_merges(merge_texts); !st) return std::move(st).take_error();

  // The direct character table is built only when there is no prefix and no suffix, since with
  // them a character's text depends on its place in the word. Only tokens that are exactly one
  // UTF-8 character enter it, and a later id for the same character replaces an earlier one.
  if (m->prefix_.empty() && m->suffix_.empty()) {
    for (uint32_t id = 0; id < m->vocab_.size(); ++id) {
      auto t = m->vocab_.token(id);
      if (!t || t->empty() || utf8_length(static_cast<unsigned char>((*t)[0])) != t->size()) continue;
      size_t i = 0;
      m->char_ids_[next_char(*t, i)] = id;
    }
  }
  for (int b = 0; b < 256; ++b) {
    auto id = m->vocab_.find(byte_token(static_cast<unsigned char>(b)));
    // -1 marks a byte with no "<0xXX>" token, and byte fallback then refuses any character
    // containing that byte.
    m->byte_ids_[b] = id ? static_cast<int64_t>(*id) : -1;
  }
  return std::unique_ptr<Model>(std::move(m));
}

Status BpeModel::load_merges(const std::vector<MergeText>& texts) {
  struct Resolved {
    uint32_t a, b, result;
  };
  std::vector<Resolved> resolved(texts.size());
  std::vector<std::string> errors;
  auto resolve = [&](size_t begin, size_t end, std::string& error) {
    std::string joined;
    for (size_t i = begin; i < end; ++i) {
      auto ia = vocab_.find(texts[i].a);
      auto ib = vocab_.find(texts[i].b);
      if (!ia || !ib) {
        error = "BPE merge \"" + std::string(texts[i].a) + " " + std::string(texts[i].b) +
                "\" uses a token missing from the vocabulary";
        return;
      }
      // The joined text drops the continuing-subword prefix from the right token: with prefix
      // "##", the merge "un ##able" must find "unable" in the vocabulary.
      std::string_view tail = texts[i].b;
      if (!prefix_.empty() && tail.substr(0, prefix_.size()) == prefix_) tail.remove_prefix(prefix_.size());
      joined.assign(texts[i].a).append(tail);
      auto result = vocab_.find(joined);
      if (!result) {
        error = "BPE merge result \"" + joined + "\" is missing from the vocabulary";
        return;
      }
      resolved[i] = {*ia, *ib, *result};
    }
  };
  // One thread per 50000 merges, clamped to 1..4. For example, 120000 merges give 2 threads with
  // chunks of 60000, and 10 merges give 1 thread.
  size_t threads = std::clamp<size_t>(texts.size() / kMergesPerThread, 1, kMaxLoadThreads);
  errors.resize(threads);
  size_t chunk = (texts.size() + threads - 1) / threads;
  std::vector<std::thread> pool;
  try {
    // Chunk 0 is always done on this thread. Spawned threads take chunks 1 onwards, and each
    // writes only its own slice of resolved and its own errors slot.
    for (size_t t = 1; t < threads; ++t)
      pool.emplace_back(resolve, t * chunk, std::min(texts.size(), (t + 1) * chunk), std::ref(errors[t]));
  } catch (const std::system_error&) {
    // No threads to be had: the remaining chunks are done here below.
  }
  resolve(0, std::min(texts.size(), chunk), errors[0]);
  // If thread creation stopped early, pool.size()+1 is the first chunk left without a thread.
  for (size_t t = pool.size() + 1; t < threads; ++t)
    resolve(t * chunk, std::min(texts.size(), (t + 1) * chunk), errors[t]);
  for (auto& th : pool) th.join();
  // Each chunk stops at its first failure, so the lowest failing chunk holds the earliest bad
  // merge in the list.
  for (const auto& e : errors)
    if (!e.empty()) return make_error(e);
  // Rank is the line index, so a merge listed earlier gets a lower rank and is applied first by
  // merge_word.
  merges_.reserve(resolved.size());
  // A repeated pair keeps its last rank, as later lines override earlier ones.
  for (size_t i = 0; i < resolved.size(); ++i)
    merges_.set(resolved[i].a, resolved[i].b, Merge{static_cast<uint32_t>(i), resolved[i].result});
  return {};
}

Status BpeModel::tokenize(std::string_view word, std::vector<uint32_t>& ids) const {
  if (ignore_merges_) {
    // With ignore_merges, a word found whole in the vocabulary becomes one id without touching the
    // cache.
    if (auto id = vocab_.find(word)) {
      ids.push_back(*id);
      return {};
    }
  }
  if (cache_.lookup(word, ids)) return {};
  size_t before = ids.size();
  if (auto st = merge_word(word, ids); !st) return st;
  // Only the ids appended by this call are cached, not what the caller already had in ids. A
  // failed merge returns before this line and is never cached.
  cache_.store(word, ids.data() + before, ids.size() - before);
  return {};
}

Status BpeModel::merge_word(std::string_view word, std::vector<uint32_t>& ids) const {
  std::vector<Symbol> symbols;
  symbols.reserve(word.size());
  auto push = [&](uint32_t id) {
    int32_t n = static_cast<int32_t>(symbols.size());
    symbols.push_back({id, n - 1, -1, true});
    if (n > 0) symbols[static_cast<size_t>(n - 1)].next = n;
  };
  std::optional<uint32_t> pending_unk;
  auto flush_unk = [&] {
    if (pending_unk) push(*pending_unk);
    pending_unk.reset();
  };
  std::string piece;
  for (size_t i = 0; i < word.size();) {
    size_t at = i;
    char32_t c = next_char(word, i);
    std::optional<uint32_t> id;
    // A character is mapped through the prebuilt table, or else by looking up its text with the
    // prefix added after the first character and the suffix on the last. With prefix "##", "ab"
    // looks up "a", then "##b".
    if (!char_ids_.empty()) {
      if (auto it = char_ids_.find(c); it != char_ids_.end()) id = it->second;
    } else {
      piece.clear();
      if (at > 0) piece += prefix_;
      piece.append(word, at, i - at);
      if (i == word.size()) piece += suffix_;
      id = vocab_.find(piece);
    }
    if (id) {
      flush_unk();
      push(*id);
      continue;
    }
    if (byte_fallback_) {
      bool all_known = true;
      // Byte fallback applies only when every byte of the character has a byte token; otherwise
      // the whole character goes on to the unknown-token step.
      for (size_t k = at; k < i; ++k) all_known &= byte_ids_[static_cast<unsigned char>(word[k])] >= 0;
      if (all_known) {
        flush_unk();
        for (size_t k = at; k < i; ++k)
          push(static_cast<uint32_t>(byte_ids_[static_cast<unsigned char>(word[k])]));
        continue;
      }
    }
    // With no unk_token set, an unmapped character is dropped and adds no symbol.
    if (!unk_token_.empty()) {
      if (!unk_id_)
        return make_error("the unknown token \"" + unk_token_ + "\" is missing from the vocabulary");
      // Unknown characters in a row become one unknown token when fusing.
      if (!(pending_unk && fuse_unk_)) {
        flush_unk();
        pending_unk = *unk_id_;
      }
    }
  }
  // An unknown token still pending at the end of the word is pushed here.
  flush_unk();

  std::priority_queue<Candidate> queue;
  auto consider = [&](int32_t left) {
    if (left < 0) return;
    int32_t right = symbols[static_cast<size_t>(left)].next;
    if (right < 0) return;
    if (const Merge* m =
            find_merge(symbols[static_cast<size_t>(left)].id, symbols[static_cast<size_t>(right)].id))
      queue.push({m->rank, left, m->result});
  };
  // Every adjacent pair that has a merge is queued up front.
  for (int32_t k = 0; k + 1 < static_cast<int32_t>(symbols.size()); ++k) consider(k);
  while (!queue.empty()) {
    Candidate top = queue.top();
    queue.pop();
    Symbol& left = symbols[static_cast<size_t>(top.left)];
    // A candidate is stale when its left symbol died or the neighbours changed. Looking the merge
    // up again and comparing rank and result discards such candidates.
    if (!left.alive || left.next < 0) continue;
    Symbol& right = symbols[static_cast<size_t>(left.next)];
    const Merge* m = find_merge(left.id, right.id);
    if (!m || m->rank != top.rank || m->result != top.result) continue;
    left.id = m->result;
    right.alive = false;
    left.next = right.next;
    if (right.next >= 0) symbols[static_cast<size_t>(right.next)].prev = top.left;
    // Only the pairs formed with the new neighbours can change. For symbols a,b,c with merges (a
    // b) rank 0 and (ab c) rank 1, the first pop yields [ab, c], consider(0) queues rank 1, and
    // the next pop yields [abc].
    consider(left.prev);
    consider(top.left);
  }
  // Survivors come out in list order, because a merge never reorders symbols; it only retires the
  // right one.
  for (const Symbol& s : symbols)
    if (s.alive) ids.push_back(s.id);
  return {};
}

}  // namespace fenx::tok
