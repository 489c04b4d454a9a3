#pragma once
// Inference sessions over the bound ONNX Runtime: building one from a model
// file, running it, and copying its outputs out.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "models/f32_tensor.h"
#include "models/onnx_runtime_api.h"
#include "util/result.h"

namespace fenx {

// Element types the learned stages exchange with their models.
enum class TensorElement : int {
  f32 = ort::kElementFloat,
  i64 = ort::kElementInt64,
  f16 = ort::kElementFloat16,
};

// Any tensor's element type, shape and raw bytes, for outputs that are fed
// back into a model as they are (half-float caches).
struct RawTensor {
  int element_type = ort::kElementUndefined;
  std::vector<int64_t> shape;
  std::vector<std::byte> bytes;
};

// What a model declares about one input or output, read once when the
// session is built: stages check it while loading and feed and read their
// tensors by it.
struct TensorDeclaration {
  std::string name;
  bool tensor = false;  // false for sequences, maps and other values
  int element_type = ort::kElementUndefined;
  std::vector<int64_t> shape;  // -1 where the model leaves a dimension open
};

// "float32", "float16", "int64", …
std::string element_type_name(int type);
// The element type and shape, e.g. "float16 [1, ?, 1024]".
std::string declaration_text(const TensorDeclaration& declaration);

// A half-float tensor copied out of an output value.
struct F16Tensor {
  std::vector<int64_t> shape;
  std::vector<uint16_t> values;  // 16-bit patterns, row-major
};

// A half-float output read in place: valid only while its SessionOutput lives.
struct F16View {
  std::vector<int64_t> shape;
  const uint16_t* data = nullptr;
  size_t count = 0;  // product of the dimensions
};

// One named input, holding its own bytes until the run is over. A tensor
// whose shape has a zero dimension carries no bytes and is handed to the
// model as an empty tensor from ONNX Runtime's own allocator.
struct InputTensor {
  std::string name;
  TensorElement element = TensorElement::f32;
  std::vector<int64_t> shape;
  std::vector<std::byte> bytes;
  // Values taken over from the caller without a copy (f16_moved,
  // f32_moved); when one is set it is the tensor's data and `bytes` is empty.
  std::vector<uint16_t> halves;
  std::vector<float> floats;

  static InputTensor f32(std::string name, std::vector<int64_t> shape, const std::vector<float>& values);
  static InputTensor i64(std::string name, std::vector<int64_t> shape, const std::vector<int64_t>& values);
  // Half floats as their 16-bit patterns.
  static InputTensor f16(std::string name, std::vector<int64_t> shape, const std::vector<uint16_t>& values);
  // The same, taking the values' storage over instead of copying it.
  static InputTensor f16_moved(std::string name, std::vector<int64_t> shape, std::vector<uint16_t>&& values);
  static InputTensor f32_moved(std::string name, std::vector<int64_t> shape, std::vector<float>&& values);
  // An output of an earlier run fed back as it is.
  static InputTensor from_raw(std::string name, RawTensor tensor);

  const void* data() const;
  size_t byte_size() const;
};

// One output value of a run, released with it.
class SessionOutput {
 public:
  explicit SessionOutput(ort::OrtValue* value) : value_(value) {}
  SessionOutput(SessionOutput&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
  SessionOutput& operator=(SessionOutput&& other) noexcept;
  SessionOutput(const SessionOutput&) = delete;
  SessionOutput& operator=(const SessionOutput&) = delete;
  ~SessionOutput();

  ort::OrtValue* value() const { return value_; }

 private:
  ort::OrtValue* value_ = nullptr;
};

// A session built from one model file, owned by the stage that built it.
// How a session's idle intra-op threads wait for work.
enum class IdleThreads { spin, sleep };

class InferenceSession {
 public:
  InferenceSession(InferenceSession&& other) noexcept
      : session_(other.session_),
        model_path_(std::move(other.model_path_)),
        inputs_(std::move(other.inputs_)),
        outputs_(std::move(other.outputs_)) {
    other.session_ = nullptr;
  }
  InferenceSession& operator=(InferenceSession&& other) noexcept;
  InferenceSession(const InferenceSession&) = delete;
  InferenceSession& operator=(const InferenceSession&) = delete;
  ~InferenceSession();

  std::vector<std::string> input_names() const;
  std::vector<std::string> output_names() const;
  const std::vector<TensorDeclaration>& inputs() const { return inputs_; }
  const std::vector<TensorDeclaration>& outputs() const { return outputs_; }
  // The declaration of that name, or null when the model has none.
  const TensorDeclaration* input(std::string_view name) const;
  const TensorDeclaration* output(std::string_view name) const;
  const std::filesystem::path& model_path() const { return model_path_; }

  // Runs the model; with no output names, every output in model order. A
  // float input whose declared type is the other float width (32 or 16
  // bits) is converted on the way in.
  Result<std::vector<SessionOutput>> run(const std::vector<InputTensor>& inputs,
                                         const std::vector<std::string>& output_names = {});

 private:
  friend Result<InferenceSession> build_session(const std::filesystem::path&, uint64_t, IdleThreads);
  InferenceSession(ort::OrtSession* session, std::filesystem::path model_path)
      : session_(session), model_path_(std::move(model_path)) {}
  ort::OrtSession* session_ = nullptr;
  std::filesystem::path model_path_;
  std::vector<TensorDeclaration> inputs_;
  std::vector<TensorDeclaration> outputs_;
};

// Graph optimisation level 3 and max(threads, 1) intra-op threads (clamped
// to what ONNX Runtime accepts); with IdleThreads::sleep the threads wait
// for work asleep instead of spinning, which costs a little latency and
// saves the processor time spun between many small runs. No other option.
// External weight files are found beside the model file. A missing library
// gives the binding's error.
Result<InferenceSession> build_session(const std::filesystem::path& model_path, uint64_t intra_op_threads,
                                       IdleThreads idle = IdleThreads::spin);

// Copies a 32-bit float tensor out of an output value.
Result<F32Tensor> extract_f32_tensor(const SessionOutput& output);

// A float output of either width as 32-bit floats: float32 copied, float16
// converted exactly. Any other element type is an error.
Result<F32Tensor> read_float_tensor(const SessionOutput& output);

// A float input converted to the other float width; any other tensor is
// returned unchanged.
InputTensor converted_input(const InputTensor& input, TensorElement element);

// A half-float tensor read in place, or copied out; any other element type
// is an error.
Result<F16View> view_f16_tensor(const SessionOutput& output);
Result<F16Tensor> extract_f16_tensor(const SessionOutput& output);

// Copies any tensor of fixed-size elements out of an output value.
Result<RawTensor> extract_raw_tensor(const SessionOutput& output);

}  // namespace fenx
