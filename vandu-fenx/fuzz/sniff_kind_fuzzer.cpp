// libFuzzer entry: file sniffing, including the ZIP and compound-file readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extraction/sniffing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fenx::SniffResult result = fenx::sniff_kind(bytes);
  if (result.signals.size() > 1) __builtin_trap();
  return 0;
}
