/*
 * Reads taxonomy JSON into plain Taxonomy values and picks the one in force. Each read_json
 * overload declares its record's fields once, in a function-local static JsonRecord, and leaves
 * the parsing to read_record. The nested records are reached through these overloads from the
 * Taxonomy record. load_taxonomy tries taxonomy.json in the models folder and falls back to
 * builtin_taxonomy, which aborts if the embedded text does not parse. The ostream overload
 * collects warnings through the vector overload and then prints them.
 */
#include "taxonomy/taxonomy.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>

#include "taxonomy/builtin_taxonomy.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Indexed by the Modality enum's numeric value, so the order must stay text=0, image=1, file=2,
// any=3. Both modality_text and read_json convert between index and enum with a plain cast.
constexpr auto kModalityNames = std::to_array<std::string_view>({"text", "image", "file", "any"});

// Whole file as bytes; nothing on any failure (missing, a folder, no access).
std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload does not throw: a missing path, a folder and a failed status query all
  // give nullopt.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only badbit counts as failure. An empty regular file yields an empty string, which is handed
  // to the parser like any other text.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

// std::array::at throws std::out_of_range for a value outside 0..3, such as a Modality cast from a
// stray byte.
std::string_view modality_text(Modality modality) { return kModalityNames.at(static_cast<size_t>(modality)); }

Status read_json(JsonReader& reader, Modality& out) {
  size_t index = 0;
  // read_variant reports the position of the matched name in kModalityNames. For example, "file"
  // gives index 2, which the cast turns into Modality::file.
  if (Status s = reader.read_variant(kModalityNames, index); !s) return s;
  out = static_cast<Modality>(index);
  return {};
}

Status read_json(JsonReader& reader, Category& out) {
  // The static table is built once, on the first call, and every later read of a Category reuses
  // it.
  static const JsonRecord<Category> kRecord{"Category",
                                            {
                                                required_field("id", &Category::id),
                                                required_field("modality", &Category::modality),
                                                required_field("threshold", &Category::threshold),
                                                optional_field("vandu_tags", &Category::vandu_tags),
                                                optional_field("clip_prompts", &Category::clip_prompts),
                                                optional_field("prototypes", &Category::prototypes),
                                            }};
  return read_record(reader, kRecord, out);
}

Status read_json(JsonReader& reader, Label& out) {
  static const JsonRecord<Label> kRecord{"Label",
                                         {
                                             required_field("id", &Label::id),
                                             optional_field("vandu_tags", &Label::vandu_tags),
                                         }};
  return read_record(reader, kRecord, out);
}

Status read_json(JsonReader& reader, ImageTag& out) {
  static const JsonRecord<ImageTag> kRecord{"ImageTag",
                                            {
                                                required_field("id", &ImageTag::id),
                                                required_field("prompts", &ImageTag::prompts),
                                            }};
  return read_record(reader, kRecord, out);
}

Status read_json(JsonReader& reader, ImageTagBank& out) {
  // temperature is this record's only optional field; background_prompts and tags must be present.
  static const JsonRecord<ImageTagBank> kRecord{
      "ImageTagBank",
      {
          required_field("threshold", &ImageTagBank::threshold),
          optional_field("temperature", &ImageTagBank::temperature),
          required_field("background_prompts", &ImageTagBank::background_prompts),
          required_field("tags", &ImageTagBank::tags),
      }};
  return read_record(reader, kRecord, out);
}

Status read_json(JsonReader& reader, Taxonomy& out) {
  // image_tags fills a std::optional member, which is empty in a default-built Taxonomy.
  static const JsonRecord<Taxonomy> kRecord{"Taxonomy",
                                            {
                                                required_field("version", &Taxonomy::version),
                                                optional_field("notes", &Taxonomy::notes),
                                                required_field("categories", &Taxonomy::categories),
                                                optional_field("labels", &Taxonomy::labels),
                                                optional_field("image_tags", &Taxonomy::image_tags),
                                            }};
  return read_record(reader, kRecord, out);
}

Result<Taxonomy> parse_taxonomy(std::string_view json) {
  Taxonomy taxonomy;
  // read_json_text reaches the Taxonomy read_json above. On failure, the Status error string
  // becomes the Result's error.
  if (Status s = read_json_text(json, taxonomy); !s) return std::move(s).take_error();
  return taxonomy;
}

Taxonomy builtin_taxonomy() {
  Result<Taxonomy> parsed = parse_taxonomy(builtin_taxonomy_json());
  if (!parsed) {
    // The copy is fixed at build time and covered by the tests; reaching this
    // means the program itself is broken.
    std::fprintf(stderr, "embedded taxonomy.json is valid: %s\n", parsed.error().c_str());
    // Aborting keeps the function total, and load_taxonomy's fallback relies on it always yielding
    // a value.
    std::abort();
  }
  return std::move(parsed).value();
}

Taxonomy load_taxonomy(const std::filesystem::path& models_dir, std::vector<std::string>& warnings) {
  const std::filesystem::path path = models_dir / kTaxonomyFileName;
  std::optional<std::string> bytes = read_file_bytes(path);
  // Unreadable bytes and invalid UTF-8 skip parsing and record no warning; only a parse failure is
  // reported.
  if (bytes && is_valid_utf8(*bytes)) {
    Result<Taxonomy> parsed = parse_taxonomy(*bytes);
    if (parsed) return std::move(parsed).value();
    warnings.push_back("ignoring invalid " + path.string() + ": " + parsed.error());
  }
  // Reached both when the file is unusable and after a parse failure. The embedded text is parsed
  // anew on every such call.
  return builtin_taxonomy();
}

Taxonomy load_taxonomy(const std::filesystem::path& models_dir, std::ostream& warnings) {
  std::vector<std::string> found;
  // Warnings are gathered first, then each is printed with a "warning: " prefix and the stream is
  // flushed.
  Taxonomy taxonomy = load_taxonomy(models_dir, found);
  for (const std::string& warning : found) warnings << "warning: " << warning << '\n';
  warnings.flush();
  return taxonomy;
}

// Returns a pointer into taxonomy.categories, which stays valid only while that vector is neither
// changed nor destroyed.
const Category* find_category(const Taxonomy& taxonomy, std::string_view id) {
  for (const Category& category : taxonomy.categories) {
    if (category.id == id) return &category;
  }
  return nullptr;
}

const Label* find_label(const Taxonomy& taxonomy, std::string_view id) {
  for (const Label& label : taxonomy.labels) {
    if (label.id == id) return &label;
  }
  return nullptr;
}

}  // namespace fenx
