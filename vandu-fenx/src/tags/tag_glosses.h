#pragma once
// Short descriptive sentences for the searchable tags. The desktop app embeds
// search queries and compares them with embeddings of these sentences, so a
// query like "credential" can find items tagged "secret". Changing a gloss
// changes the gloss hash, which tells the app its table is stale.
#include <array>
#include <optional>
#include <string_view>

namespace fenx {

struct TagGloss {
  std::string_view tag;
  std::string_view gloss;
};

// One row per tag of the built-in vocabulary; every tag occurs once.
inline constexpr size_t kTagGlossCount = 72;
extern const std::array<TagGloss, kTagGlossCount> TAG_GLOSSES;

// The gloss of `tag` by exact byte equality; nothing for a tag without a row.
std::optional<std::string_view> gloss_for(std::string_view tag);

}  // namespace fenx
