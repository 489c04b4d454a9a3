/*
 * Prints the loaded taxonomy as a fixed-width text table on standard output. It starts with a
 * header carrying the version and category count, then gives one row per category. After that come
 * one line per label and, when the taxonomy has image tags, one line listing their ids with their
 * shared threshold.
 */
#include <cstdio>
#include <iostream>
#include <string>

#include "bin/commands.h"
#include "models/models_dir.h"
#include "taxonomy/taxonomy.h"
#include "util/text_columns.h"

namespace fenx {

namespace {

// Column widths for pad_left and pad_right. A longer value is passed to those helpers unchanged.
constexpr size_t kIdWidth = 16;
constexpr size_t kModalityWidth = 8;
constexpr size_t kThresholdWidth = 9;
constexpr size_t kTagsWidth = 20;
constexpr int kThresholdDecimals = 2;

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Which learned stage can vote for the category: image prompts win over text
// prototypes; with neither only the deterministic detectors and rules can.
std::string detector_column(const Category& category) {
  // The count follows a multiplication sign; three prompts give "clip×3".
  if (!category.clip_prompts.empty()) return "clip\u00d7" + std::to_string(category.clip_prompts.size());
  if (!category.prototypes.empty()) return "head\u00d7" + std::to_string(category.prototypes.size());
  return "rules";
}

std::string row(std::string_view id, std::string_view modality, std::string_view threshold,
                std::string_view tags, std::string_view detector) {
  // Only the threshold is right-aligned, and two spaces set the tags column apart from it.
  return pad_right(id, kIdWidth) + " " + pad_right(modality, kModalityWidth) + " " +
         pad_left(threshold, kThresholdWidth) + "  " + pad_right(tags, kTagsWidth) + " " +
         std::string(detector) + "\n";
}

std::string taxonomy_table(const Taxonomy& taxonomy) {
  std::string out =
      "taxonomy v" + taxonomy.version + " (" + std::to_string(taxonomy.categories.size()) + " categories)\n";
  out += row("category", "modality", "threshold", "vandu_tags", "detector");
  for (const Category& category : taxonomy.categories) {
    out += row(category.id, modality_text(category.modality), fixed(category.threshold, kThresholdDecimals),
               join(category.vandu_tags, ","), detector_column(category));
  }
  for (const Label& label : taxonomy.labels)
    out += "label: " + pad_right(label.id, kIdWidth) + " vandu_tags=" + join(label.vandu_tags, ",") + "\n";
  if (taxonomy.image_tags) {
    std::vector<std::string> ids;
    for (const ImageTag& tag : taxonomy.image_tags->tags) ids.push_back(tag.id);
    out += "image content tags (threshold " + fixed(taxonomy.image_tags->threshold, kThresholdDecimals) +
           "): " + join(ids, ", ") + "\n";
  }
  return out;
}

}  // namespace

Status taxonomy_command() {
  // Warnings from loading the taxonomy go to standard error, and the command reports success.
  print(taxonomy_table(load_taxonomy(models_dir(), std::cerr)));
  return {};
}

}  // namespace fenx
