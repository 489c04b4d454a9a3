/*
 * Gathers every gated pattern row into one list: the named rows first, then the secret rows, then
 * the personal-data rows.
 */
#include "stage_a/gated_patterns.h"

#include "stage_a/patterns.h"
#include "stage_a/personal_data.h"
#include "stage_a/secrets.h"

namespace fenx {

std::vector<const GatedPattern*> every_gated_pattern() {
  std::vector<const GatedPattern*> rows = named_gated_patterns();
  for (auto part : {secret_gated_patterns, pii_gated_patterns}) {
    for (const GatedPattern* row : part()) rows.push_back(row);
  }
  return rows;
}

}  // namespace fenx
