#pragma once
// The closed set of categories fenx sorts items into, with the labels and the
// bank of image content tags. A taxonomy is a plain value read from JSON and
// never changed afterwards; whatever parses is used as read (no invariant is
// enforced, duplicate ids included: lookups take the first).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"
#include "util/result.h"

namespace fenx {

enum class Modality : uint8_t { text = 0, image = 1, file = 2, any = 3 };

// "text", "image", "file", "any".
std::string_view modality_text(Modality modality);

struct Category {
  std::string id;
  Modality modality = Modality::any;
  float threshold = 0.0f;  // fusion answers `unsorted` below it
  std::vector<std::string> vandu_tags;
  std::vector<std::string> clip_prompts;
  std::vector<std::string> prototypes;
};

struct Label {
  std::string id;
  std::vector<std::string> vandu_tags;
};

inline constexpr float kDefaultTagTemperature = 10.0f;

struct ImageTag {
  std::string id;
  std::vector<std::string> prompts;
};

struct ImageTagBank {
  float threshold = 0.0f;
  float temperature = kDefaultTagTemperature;
  std::vector<std::string> background_prompts;
  std::vector<ImageTag> tags;
};

struct Taxonomy {
  std::string version;
  std::string notes;
  std::vector<Category> categories;
  std::vector<Label> labels;
  std::optional<ImageTagBank> image_tags;
};

// JSON readers of the taxonomy records (object or array form).
Status read_json(JsonReader& reader, Modality& out);
Status read_json(JsonReader& reader, Category& out);
Status read_json(JsonReader& reader, Label& out);
Status read_json(JsonReader& reader, ImageTag& out);
Status read_json(JsonReader& reader, ImageTagBank& out);
Status read_json(JsonReader& reader, Taxonomy& out);

// One whole taxonomy.json text; the error is the reader's message.
Result<Taxonomy> parse_taxonomy(std::string_view json);

// The copy built into the program.
Taxonomy builtin_taxonomy();

inline constexpr std::string_view kTaxonomyFileName = "taxonomy.json";

// The taxonomy in force: `taxonomy.json` in the models folder when it can be
// read as UTF-8 and parses, else the built-in copy. Never fails. A file that
// reads but does not parse is reported at once, on every call, as
// "warning: ignoring invalid {path}: {message}" on `warnings` (standard error
// by default); an unreadable or non-UTF-8 file falls back silently. The file
// is read on every call.
Taxonomy load_taxonomy(const std::filesystem::path& models_dir, std::vector<std::string>& warnings);
Taxonomy load_taxonomy(const std::filesystem::path& models_dir, std::ostream& warnings);

// Lookups by id take the first match; nullptr when none.
const Category* find_category(const Taxonomy& taxonomy, std::string_view id);
const Label* find_label(const Taxonomy& taxonomy, std::string_view id);

}  // namespace fenx
