// libFuzzer entry: build with -DFENX_FUZZ=ON and clang (see CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../tests/fuzz/json_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx_fuzz::exercise_json_reader(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
