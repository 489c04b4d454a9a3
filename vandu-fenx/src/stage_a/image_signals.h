#pragma once
// The cheap stage-A vote on an image: photograph or screenshot, from its EXIF
// camera tags, its format and its pixel size.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record.h"

namespace fenx {

// Exactly one A-image Signal. `mime` is the type the pipeline sniffed from the
// content. Never fails: unreadable EXIF counts as no camera tags.
std::vector<Signal> image_signals(std::string_view bytes, uint32_t width, uint32_t height,
                                  const std::optional<std::string>& mime);

// True for the common screen lengths in pixels.
bool is_screen_dimension(uint32_t length);

}  // namespace fenx
