#include "models/model_status.h"

#include "models/registry.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRuntimeRole = "inference-runtime";
constexpr std::string_view kRuntimeLicence = "MIT";

ModelStatus spec_status(const fs::path& folder, const ModelSpec& spec) {
  ModelStatus row{spec.name, spec.role, spec.licence, 0, spec_present(folder, spec)};
  for (const ModelFile& file : spec.files) row.bytes += file_size_of(folder / file.name).value_or(0);
  return row;
}

// The library that would be used: the models folder's copy when usable, else
// the one beside the executable, else the (missing or short) folder copy.
fs::path measured_runtime_library(const fs::path& folder) {
  fs::path in_folder = folder / kOnnxRuntimeLibrary;
  auto size = file_size_of(in_folder);
  if (size && *size > kOnnxRuntimeUsableAbove) return in_folder;
  if (auto beside_exe = exe_onnxruntime_path()) return *beside_exe;
  return in_folder;
}

}  // namespace

std::vector<ModelStatus> model_status_rows(const fs::path& folder) {
  std::vector<ModelStatus> rows;
  rows.push_back({"onnxruntime-" + std::string(kOnnxRuntimeVersion), std::string(kRuntimeRole),
                  std::string(kRuntimeLicence), file_size_of(measured_runtime_library(folder)).value_or(0),
                  onnxruntime_present(folder)});
  for (const ModelSpec& spec : core_model_specs()) rows.push_back(spec_status(folder, spec));
  // The text tower belongs to the install only while the taxonomy in force
  // needs its prompts embedded; then a missing tower is as missing as a core
  // model, and the same rows decide the first-run download.
  if (text_tower_wanted(folder)) rows.push_back(spec_status(folder, model_spec(kImageTextTower)));
  return rows;
}

ModelStatus labeler_status(const fs::path& folder) { return spec_status(folder, model_spec(kLabelerModel)); }

}  // namespace fenx
