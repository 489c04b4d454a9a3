#pragma once
// Writing a file's bytes into the desktop application's blob cache: the
// folder "blobs" of the application's data folder, one file per blob key.
#include <string>
#include <string_view>

#include "util/error.h"

namespace vandu {

// Writes `bytes` to blobs/<blob_key>, creating the folder (with parents) and
// replacing a file of that name. A new folder is made 0700 and a new file
// 0600, as the other private state is. Errors: the data-folder message, "creating
// {folder}" or "writing {file}" around the system's error.
Status store_blob(const std::string& blob_key, std::string_view bytes);

}  // namespace vandu
