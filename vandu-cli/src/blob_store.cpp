/*
 * Stores blob bytes in a file named by `blob_key` inside the blobs folder, creating the folder
 * first; each error names the step that failed.
 */
#include "blob_store.h"

#include <system_error>

#include "file_io.h"
#include "folders.h"

namespace vandu {

Status store_blob(const std::string& blob_key, std::string_view bytes) {
  auto dir = blobs_dir();
  if (!dir) return std::move(dir).take_error();
  std::error_code error;
  std::filesystem::create_directories(*dir, error);
  if (error) return Error(error.message()).context("creating " + display_path(*dir));
  const std::filesystem::path file = *dir / blob_key;
  if (Status written = write_file_bytes(file, bytes); !written)
    return std::move(written).take_error().context("writing " + display_path(file));
  return {};
}

}  // namespace vandu
