#pragma once
// A float output copied out of a session result: owned by the caller and
// independent of the result it came from.
#include <cstdint>
#include <vector>

namespace fenx {

struct F32Tensor {
  std::vector<int64_t> shape;  // dimension sizes as ONNX Runtime reports them
  std::vector<float> data;     // every element, row-major
};

}  // namespace fenx
