/*
 * Implements prompts bake: it checks that the ONNX runtime is present, loads the taxonomy, bakes
 * the prompts JSON, and writes it either to standard output or to the --out file.
 */
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "bin/commands.h"
#include "bin/write_error_text.h"
#include "models/models_dir.h"
#include "models/onnx_runtime.h"
#include "platform/files.h"
#include "stage_b/image/image_stage.h"
#include "taxonomy/taxonomy.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

Status write_text_file(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return make_error(write_error_text(path, errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // errno is saved before fclose, which can overwrite it, so a failed write reports its own cause.
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) return make_error(write_error_text(path, write_errno));
  // A failed close can still lose buffered data, so it counts as an error even after a full
  // fwrite.
  if (!closed) return make_error(write_error_text(path, errno));
  return {};
}

Status bake(const PromptsBake& args) {
  const fs::path folder = models_dir();
  // Without the runtime nothing else is read, not even the taxonomy.
  if (auto runtime = onnxruntime_error(folder)) return make_error(*runtime);
  const Taxonomy taxonomy = load_taxonomy(folder, std::cerr);
  auto json = bake_prompts(folder, taxonomy, std::cerr);
  if (!json) return std::move(json).take_error();
  if (!args.out) {
    // Standard output gets a trailing line feed, while the file gets the JSON exactly; the byte
    // count reported afterwards excludes any line feed.
    std::string line = std::move(*json) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return {};
  }
  if (Status written = write_text_file(*args.out, *json); !written) return written;
  std::cerr << "baked " << json->size() << " bytes -> " << display_path(*args.out) << "\n";
  return {};
}

}  // namespace

Status prompts_command(PromptsCommand command) {
  return std::visit([](const PromptsBake& args) { return bake(args); }, command);
}

}  // namespace fenx
