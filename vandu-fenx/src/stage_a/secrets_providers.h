#pragma once
// The credential formats that services publish for their tokens and keys,
// one row per format: a fixed prefix (or a fixed infix), an alphabet and a
// length. They are searched after the core detector rows of secrets.cpp and
// are reported the same way.
#include <cstddef>
#include <span>
#include <string_view>

#include "stage_a/pattern_gates.h"

namespace fenx {

struct SecretRow {
  std::string_view name;
  std::string_view kind;
  GatedPattern pattern;
  double min_entropy;
  // How many leading characters of a finding the service's published shape
  // fixes (its prefix): a mask may show them without showing any secret byte.
  size_t public_characters;
};

// The provider rows, in table order.
std::span<const SecretRow> provider_secret_rows();

}  // namespace fenx
