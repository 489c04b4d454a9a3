#pragma once
// Tokens declared by the file itself (control tokens, chat markers...). They
// are found in the input before the model sees it and become their own ids.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json.h"
#include "normalizers.h"
#include "util/result.h"
#include "vocab.h"

namespace fenx::tok {

struct AddedToken {
  std::string content;
  uint32_t id = 0;
  bool special = false;
  // Matches only where no word character touches it on either side.
  bool single_word = false;
  // Also takes the white space on its left / right.
  bool lstrip = false;
  bool rstrip = false;
  // Matched in the normalized text (true) or in the raw input (false).
  bool normalized = true;
};

struct AddedMatch {
  size_t begin, end;
  uint32_t id;
};

// Finds the leftmost, then longest, token at each step, left to right.
class AddedTokenMatcher {
 public:
  void add(std::string_view pattern, const AddedToken* token);
  std::vector<AddedMatch> find(std::string_view text) const;
  bool empty() const { return nodes_.size() <= 1; }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, uint32_t>> children;  // sorted by byte
    const AddedToken* token = nullptr;
  };
  uint32_t child(uint32_t node, unsigned char b) const;
  std::vector<Node> nodes_{1};
  bool starts_[256] = {};
};

class AddedVocabulary {
 public:
  // Reads the "added_tokens" list; normalized tokens are matched in their
  // normalized form.
  static Result<AddedVocabulary> from_json(const JsonValue& list, const Normalizer* normalizer);

  const AddedTokenMatcher& raw_matcher() const { return raw_; }
  const AddedTokenMatcher& normalized_matcher() const { return normalized_; }
  const AddedToken* by_id(uint32_t id) const;
  const AddedToken* by_content(std::string_view content) const;

 private:
  std::vector<std::unique_ptr<AddedToken>> tokens_;
  std::unordered_map<uint32_t, const AddedToken*> ids_;
  std::unordered_map<std::string, const AddedToken*, TextHash, std::equal_to<>> contents_;
  AddedTokenMatcher raw_, normalized_;
};

}  // namespace fenx::tok
