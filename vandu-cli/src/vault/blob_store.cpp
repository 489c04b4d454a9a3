#include "vault/blob_store.h"

#include <system_error>

#include "platform/file_io.h"
#include "platform/private_files.h"
#include "vault/folders.h"

namespace vandu {

Status store_blob(const std::string& blob_key, std::string_view bytes) {
  auto dir = blobs_dir();
  if (!dir) return std::move(dir).take_error();
  // The blobs are the user's files: private like the rest of the user's
  // state, whatever the umask. The folders above belong to the app.
  std::error_code error;
  std::filesystem::create_directories(dir->parent_path(), error);
  if (error) return Error(error.message()).context("creating " + display_path(*dir));
  if (Status made = create_private_dir(*dir); !made)
    return std::move(made).take_error().context("creating " + display_path(*dir));
  const std::filesystem::path file = *dir / blob_key;
  if (Status written = write_private_file(file, bytes, FileSync::Data); !written)
    return std::move(written).take_error().context("writing " + display_path(file));
  if (Status synced = sync_folder(*dir); !synced)
    return std::move(synced).take_error().context("writing " + display_path(file));
  return {};
}

void discard_blob(const std::string& blob_key) {
  auto dir = blobs_dir();
  if (!dir) return;
  std::error_code ignored;
  std::filesystem::remove(*dir / blob_key, ignored);
}

}  // namespace vandu
