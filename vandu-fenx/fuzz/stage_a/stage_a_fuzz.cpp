// libFuzzer entry: stage A and the user-pattern compiler on arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "stage_a_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string broken = fenx::fuzz::run_stage_a(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
