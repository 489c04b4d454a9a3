/*
 * Holds the table of known models and their files, and turns each row into a ModelSpec whose
 * download addresses use the model host read at that call. The other functions decide presence
 * from the models folder alone. A file is complete when it is a regular file of at least its
 * minimum size, and a spec is present when all its files are. The text and image choices fall back
 * to their fallback entries when the preferred one is incomplete. The ONNX Runtime library is
 * looked for in the models folder, then beside the executable.
 */
#include "models/registry.h"

#include <system_error>

#include "models/prompt_asset.h"
#include "platform/process.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultModelHost = "https://models.vandu.app";
constexpr std::string_view kModelPath = "/vandu-fenx/v1";
// The two fallback CLIP files come from a public model hub, not our host.
constexpr std::string_view kClipHubRepository = "https://huggingface.co/Xenova/clip-vit-base-patch32";

// Where a file is downloaded from: the model host under the base path, or the public hub
// repository at the row's hub_path.
enum class Source { model_host, clip_hub };

// One file of a registry row; min_size is the smallest size at which file_complete accepts it.
struct FileRow {
  std::string_view name;
  uint64_t min_size;
  Source source = Source::model_host;
  std::string_view hub_path = {};  // path below the hub repository
};

struct SpecRow {
  std::string_view name;
  std::string_view role;
  std::string_view id;
  std::string_view licence;
  std::vector<FileRow> files;
};

// Built once on the first call and kept for the process; specs are rebuilt from it on every lookup
// so that addresses follow the current host setting. Within a row, file order matters, since
// loaders take the first file as the model and the last as the tokenizer.
const std::vector<SpecRow>& registry_rows() {
  static const std::vector<SpecRow> rows = {
      {kTextModel,
       "text-embedding",
       "embeddinggemma-300m@int8-mrl256",
       "Gemma",
       {{"embeddinggemma-300m.int8.onnx", 400'000},
        {"model_quantized.onnx_data", 250'000'000},
        {"embeddinggemma-300m.tokenizer.json", 10'000'000}}},
      {kImageModel,
       "image-zeroshot",
       "mobileclip2-s2@fp16-vision",
       "Apple ASCL / MIT (open_clip)",
       {{"mobileclip2-s2.vision.onnx", 60'000'000}, {"mobileclip2-s2.tokenizer.json", 1'000'000}}},
      {kPpOcrModel,
       "ocr",
       "ppocrv6-mobile@small",
       "Apache-2.0 (PaddleOCR)",
       // Just under the small PP-OCRv4 files (4,745,517, 10,822,323 and
       // 26,249 bytes): a file that short is no model; truncation is the
       // download's length check's to catch.
       {{"ppocrv6-det.onnx", 4'500'000}, {"ppocrv6-rec.onnx", 10'000'000}, {"ppocrv6-keys.txt", 25'000}}},
      {kFallbackOcrModel,
       "ocr",
       "tesseract-5-eng",
       "Apache-2.0 (Tesseract)",
       {{"eng.traineddata", 1'000'000}}},
      {kImageTextTower,
       "image-prompt-encoder",
       "mobileclip2-s2@fp32-text",
       "Apple ASCL / MIT (open_clip)",
       {{kTextTowerFile, 200'000'000}}},
      {kLabelerModel,
       "vision-language (labeling)",
       "qwen3.5-0.8b@q4f16",
       "Apache-2.0",
       {{"qwen35-decoder-merged.q4f16.onnx", 1'000'000},
        {"decoder_model_merged_q4f16.onnx_data", 430'000'000},
        {"qwen35-embed-tokens.q4f16.onnx", 1'000},
        {"embed_tokens_q4f16.onnx_data", 145'000'000},
        {"qwen35-vision-encoder.q4f16.onnx", 200'000},
        {"vision_encoder_q4f16.onnx_data", 60'000'000},
        {"qwen35-tokenizer.json", 18'000'000}}},
      {kFallbackTextModel,
       "text-embedding",
       "bge-small-en-v1.5@int8",
       "MIT",
       {{"bge-small-en-v1.5.int8.onnx", 10'000'000}, {"bge-small-en-v1.5.tokenizer.json", 100'000}}},
      {kFallbackImageModel,
       "image-zeroshot",
       "clip-vit-base-patch32@int8",
       "MIT",
       {{"clip-vit-base-patch32.int8.onnx", 50'000'000, Source::clip_hub,
         "resolve/main/onnx/model_quantized.onnx"},
        {"clip-vit-base-patch32.tokenizer.json", 500'000, Source::clip_hub, "resolve/main/tokenizer.json"}}},
  };
  return rows;
}

// The order in which core_model_specs returns the four core models.
constexpr std::string_view kCoreOrder[] = {kTextModel, kImageModel, kPpOcrModel, kFallbackOcrModel};

ModelSpec build_spec(const SpecRow& row, const std::string& base) {
  ModelSpec spec{
      std::string(row.name), std::string(row.role), std::string(row.id), std::string(row.licence), {}};
  for (const FileRow& file : row.files) {
    std::string url = file.source == Source::clip_hub
                          ? std::string(kClipHubRepository) + "/" + std::string(file.hub_path)
                          : base + "/" + std::string(file.name);
    spec.files.push_back({std::string(file.name), std::move(url), file.min_size});
  }
  return spec;
}

// Strictly larger than the threshold: a library of exactly 1,000,000 bytes, or one that is missing
// or not a regular file, is unusable.
bool library_usable(const fs::path& path) {
  auto size = file_size_of(path);
  return size && *size > kOnnxRuntimeUsableAbove;
}

}  // namespace

// An empty FENX_MODEL_HOST counts as unset. Every trailing slash is stripped, so "h//" becomes "h"
// and a value made only of slashes becomes empty.
std::string model_host() {
  std::string host = platform::env_var("FENX_MODEL_HOST").value_or("");
  if (host.empty()) host = std::string(kDefaultModelHost);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string model_base_url() { return model_host() + std::string(kModelPath); }

std::vector<ModelSpec> model_registry() {
  const std::string base = model_base_url();
  std::vector<ModelSpec> specs;
  for (const SpecRow& row : registry_rows()) specs.push_back(build_spec(row, base));
  return specs;
}

// Finds the name by a linear scan on each call and rebuilds the spec with the current base
// address; an unknown name yields a spec with only its name and no files.
ModelSpec model_spec(std::string_view name) {
  for (const SpecRow& row : registry_rows())
    if (row.name == name) return build_spec(row, model_base_url());
  return ModelSpec{std::string(name), "", "", "", {}};
}

std::vector<ModelSpec> core_model_specs() {
  std::vector<ModelSpec> specs;
  for (std::string_view name : kCoreOrder) specs.push_back(model_spec(name));
  return specs;
}

// is_regular_file follows links, so a link to a regular file reports the target's size; a folder,
// a dangling link or any error gives nothing.
std::optional<uint64_t> file_size_of(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  uint64_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

// Complete means at least min_size bytes. For ppocrv6-keys.txt, with a minimum of 25,000, a
// 24,999-byte file is incomplete and a 25,000-byte one is complete.
bool file_complete(const fs::path& folder, const ModelFile& file) {
  auto size = file_size_of(folder / file.name);
  return size && *size >= file.min_size;
}

// Every file must be complete, so a spec with no files, such as the one model_spec returns for an
// unknown name, counts as present.
bool spec_present(const fs::path& folder, const ModelSpec& spec) {
  for (const ModelFile& file : spec.files)
    if (!file_complete(folder, file)) return false;
  return true;
}

// Chooses the fallback whenever the preferred model is incomplete, without checking whether the
// fallback is present.
ModelSpec text_model_spec(const fs::path& folder) {
  ModelSpec preferred = model_spec(kTextModel);
  return spec_present(folder, preferred) ? preferred : model_spec(kFallbackTextModel);
}

ModelSpec image_model_spec(const fs::path& folder) {
  ModelSpec preferred = model_spec(kImageModel);
  return spec_present(folder, preferred) ? preferred : model_spec(kFallbackImageModel);
}

// True when either image model is complete, whereas image_model_spec only chooses between them.
bool image_model_present(const fs::path& folder) {
  return spec_present(folder, model_spec(kImageModel)) ||
         spec_present(folder, model_spec(kFallbackImageModel));
}

bool ppocr_present(const fs::path& folder) { return spec_present(folder, model_spec(kPpOcrModel)); }

// An empty executable path means it could not be found, so no candidate is tried.
std::optional<fs::path> exe_onnxruntime_path() {
  fs::path exe = platform::executable_path();
  if (exe.empty()) return std::nullopt;
  fs::path candidate = exe.parent_path() / kOnnxRuntimeLibrary;
  if (!library_usable(candidate)) return std::nullopt;
  return candidate;
}

// The models folder is checked first; the executable's folder is the second place the library may
// be.
bool onnxruntime_present(const fs::path& folder) {
  return library_usable(folder / kOnnxRuntimeLibrary) || exe_onnxruntime_path().has_value();
}

// An error while checking for taxonomy.json counts as absent, through the error_code overload of
// exists.
bool text_tower_wanted(const fs::path& folder) {
  std::error_code ec;
  return fs::exists(folder / kUserTaxonomyFile, ec) || builtin_prompt_asset().empty();
}

// Only the first file of the tower spec is checked; the tower row has just that one file.
bool needs_text_tower(const fs::path& folder) {
  return text_tower_wanted(folder) && !file_complete(folder, model_spec(kImageTextTower).files.front());
}

}  // namespace fenx
