#pragma once
// The built-in model registry: which models fenx knows, which files make
// them up, and the rules that decide from file names and sizes alone whether
// a model (or the ONNX Runtime library) may be used.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

struct ModelFile {
  std::string name;  // file name inside the models folder
  std::string url;   // download address
  uint64_t min_size = 0;
};

struct ModelSpec {
  std::string name;
  std::string role;
  std::string id;  // written into records and used as cache key
  std::string licence;
  // Loaders take the first file as the model and the last as the tokenizer.
  std::vector<ModelFile> files;
};

// Registry names.
inline constexpr std::string_view kTextModel = "embeddinggemma-300m";
inline constexpr std::string_view kImageModel = "mobileclip2-s2";
inline constexpr std::string_view kPpOcrModel = "ppocrv6-mobile";
inline constexpr std::string_view kFallbackOcrModel = "tesseract-eng";
inline constexpr std::string_view kImageTextTower = "mobileclip2-s2-text";
inline constexpr std::string_view kLabelerModel = "qwen3.5-0.8b";
inline constexpr std::string_view kFallbackTextModel = "bge-small-en-v1.5";
inline constexpr std::string_view kFallbackImageModel = "clip-vit-base-patch32";

// The ONNX Runtime library: not a model, but fetched and measured like one.
inline constexpr std::string_view kOnnxRuntimeVersion = "1.24.2";
inline constexpr std::string_view kOnnxRuntimeLibrary = "libonnxruntime.so.1";
// A library counts as usable only when strictly larger than this.
inline constexpr uint64_t kOnnxRuntimeUsableAbove = 1'000'000;
inline constexpr uint64_t kOnnxRuntimeDownloadMin = 1'000'000;
// SHA-256 of the expected library; a download must match it before use.
inline constexpr std::string_view kOnnxRuntimeSha256 =
    "828f6c7ba0488d63a4342d5bf43e011f023182e95da74df6a51b5f5480b4f87e";
inline constexpr std::string_view kTextTowerFile = "mobileclip2-s2.text.onnx";
inline constexpr std::string_view kUserTaxonomyFile = "taxonomy.json";

// Every entry, in registry order. Addresses are formed from the model host
// setting at the time of the call.
std::vector<ModelSpec> model_registry();
// The entry of that name; the name must be one of the registry names above.
ModelSpec model_spec(std::string_view name);
// The four core models, in the order they are fetched and listed.
std::vector<ModelSpec> core_model_specs();

// The host serving the models: FENX_MODEL_HOST when set (a trailing "/" is
// dropped), else the built-in default.
std::string model_host();
// Base address of the model files and the runtime: host + "/vandu-fenx/v1".
std::string model_base_url();

// Size of the file at a path (links followed); nothing when it cannot be
// inspected or is not a regular file.
std::optional<uint64_t> file_size_of(const std::filesystem::path& path);

bool file_complete(const std::filesystem::path& folder, const ModelFile& file);
bool spec_present(const std::filesystem::path& folder, const ModelSpec& spec);
ModelSpec text_model_spec(const std::filesystem::path& folder);
ModelSpec image_model_spec(const std::filesystem::path& folder);
bool image_model_present(const std::filesystem::path& folder);
bool ppocr_present(const std::filesystem::path& folder);
// The runtime library beside the running executable, when it is usable.
std::optional<std::filesystem::path> exe_onnxruntime_path();
bool onnxruntime_present(const std::filesystem::path& folder);
// Whether the taxonomy in force may need its image prompts embedded by the
// text tower: a user taxonomy.json has prompts no baked bank knows, and a
// build without a baked prompt bank knows none, not even the built-in ones.
bool text_tower_wanted(const std::filesystem::path& folder);
// The tower is wanted and its file is missing or too small.
bool needs_text_tower(const std::filesystem::path& folder);

}  // namespace fenx
