// libFuzzer entry: text of OOXML archives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extraction/office_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::office_text(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
