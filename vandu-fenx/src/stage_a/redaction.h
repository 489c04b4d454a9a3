#pragma once
// Shaping what leaves the system as text: secrets masked inside a text, and
// the one-line preview shown for an item.
#include <string>
#include <string_view>
#include <vector>

#include "stage_a/secrets.h"

namespace fenx {

// Replaces each usable match by its mask "{first characters}•••• [{detector}]",
// showing at most four characters and only those of the detector's
// published prefix (secret_public_characters).
// `matches` are in start order; a match that starts inside an earlier masked
// span, or ends past the text, is skipped. Text outside the masks is copied
// byte for byte.
std::string redact_text(std::string_view text, const std::vector<SecretMatch>& matches);

// The mask that stands for one secret, both in texts and in SECRET entities.
std::string secret_mask(std::string_view matched_text, std::string_view detector_name);

// The first line with text, trimmed of Unicode white space, cut to
// kPreviewCharacters characters with "…" appended when it was longer.
// Empty when the text has no such line.
inline constexpr size_t kPreviewCharacters = 80;
std::string preview_line(std::string_view text);

}  // namespace fenx
