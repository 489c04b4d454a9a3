#pragma once
// Writing a file's bytes into the desktop application's blob cache: the
// folder "blobs" of the application's data folder, one file per blob key.
#include <string>
#include <string_view>

#include "util/error.h"

namespace vandu {

// Writes `bytes` to blobs/<blob_key>, creating the folder (with parents) and
// replacing a file of that name, and flushes the file and the folder to the
// disk: the item row saved next refers to the blob, and must never outlive
// it in a power cut. A new folder is made 0700 and a new file 0600, as the
// other private state is. A write that fails part-way (a full disk) leaves
// no file behind. Errors: the data-folder message, "creating {folder}" or
// "writing {file}" around the system's error.
Status store_blob(const std::string& blob_key, std::string_view bytes);

// Removes blobs/<blob_key>, which store_blob wrote for a row that was then
// not saved: nothing refers to it, and it would hold its space for good.
// Quietly does nothing when it cannot.
void discard_blob(const std::string& blob_key);

}  // namespace vandu
