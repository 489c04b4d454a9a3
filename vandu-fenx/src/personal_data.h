#pragma once
// Personal data in a text: payment cards, US social security numbers, IBANs,
// e-mail addresses, IPv4 addresses and phone numbers. Each finding comes back
// as an Entity whose value is already masked, so the raw value never leaves
// this module.
#include <string_view>
#include <vector>

#include "record.h"

namespace fenx {

// Findings sorted by start (stable). Detectors run in a fixed order and a
// finding that overlaps an earlier accepted one is dropped. Never fails.
std::vector<Entity> detect_pii(std::string_view text);

// True when an entity is personal data that counts as sensitive: every type
// made by detect_pii except IP_ADDRESS. SECRET entities do not count.
bool has_sensitive_pii(const std::vector<Entity>& entities);

}  // namespace fenx
