#pragma once
// Token text to id and back, the table every model keeps. Real vocabularies
// hold hundreds of thousands of tokens and are looked up for every character
// encoded, so the texts live in one buffer and the index is an open-addressing
// table of ids.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "util/result.h"

namespace fenx::tok {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const;
};

class Vocab {
 public:
  // Reads {"token": id, ...}.
  static Result<Vocab> from_object(const JsonValue& v);
  // A text added twice keeps the last id; an id added twice names the last text.
  void add(std::string_view token, uint32_t id);
  void reserve(size_t n);

  std::optional<uint32_t> find(std::string_view token) const;
  // nullopt for an id no token has.
  std::optional<std::string_view> token(uint32_t id) const {
    if (id >= spans_.size() || spans_[id].length == kNone) return std::nullopt;
    return std::string_view(text_).substr(spans_[id].offset, spans_[id].length);
  }
  // One more than the highest id.
  size_t size() const { return spans_.size(); }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct TextSpan {
    uint32_t offset = 0;
    uint32_t length = kNone;
  };
  // The text's place is kept in the slot too, so a lookup touches the
  // table and the text only.
  struct Slot {
    uint32_t hash = 0;
    uint32_t id = kNone;
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  bool holds(const Slot& s, uint32_t hash, std::string_view token_text) const {
    return s.hash == hash && s.length == token_text.size() &&
           std::string_view(text_).substr(s.offset, s.length) == token_text;
  }
  void grow();
  Slot* slot_for(std::string_view token, uint32_t hash);

  std::string text_;
  std::vector<TextSpan> spans_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace fenx::tok
