// libFuzzer entry: text of PDF documents.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extraction/pdf_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::pdf_text(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
