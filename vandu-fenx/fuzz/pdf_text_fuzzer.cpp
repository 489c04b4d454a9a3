// libFuzzer entry: text of PDF documents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "extraction/pdf_text.h"

// Without the reader module every input reads as holding no text, and the
// run would exercise nothing while looking green: refuse to start instead.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fenx::pdf_reader_available()) {
    std::fputs(
        "fenx_pdf_text_fuzzer: libfenx-pdf.so is missing beside the fuzzer (build the fenx-pdf target)\n",
        stderr);
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::pdf_text(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
