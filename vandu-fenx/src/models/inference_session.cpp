/*
 * Wraps the ONNX Runtime C API behind value types. build_session loads the environment, creates
 * the session and reads the names, element types and shapes of all its inputs and outputs. run
 * wraps each InputTensor as a value that borrows its bytes, first converting between float32 and
 * float16 when the model declares the other width, and returns the outputs as SessionOutput
 * objects that release them. The extract, read and view functions then check an output through
 * tensor_facts and either copy its data out or point into it. Until the runtime is loaded, the
 * calls that check for it return "onnxruntime is not loaded".
 */
#include "models/inference_session.h"

#include <cstring>
#include <string_view>
#include <system_error>

#include "models/onnx_runtime.h"
#include "models/speed.h"
#include "util/float16.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

struct ElementName {
  int type;
  std::string_view name;
};
// Names used in messages; an unlisted type falls back to "element type N".
constexpr ElementName kElementNames[] = {
    {ort::kElementUndefined, "undefined"}, {ort::kElementFloat, "float32"},
    {ort::kElementUint8, "uint8"},         {ort::kElementInt8, "int8"},
    {ort::kElementUint16, "uint16"},       {ort::kElementInt16, "int16"},
    {ort::kElementInt32, "int32"},         {ort::kElementInt64, "int64"},
    {ort::kElementString, "string"},       {ort::kElementBool, "bool"},
    {ort::kElementFloat16, "float16"},     {ort::kElementDouble, "float64"},
    {ort::kElementUint32, "uint32"},       {ort::kElementUint64, "uint64"},
    {ort::kElementComplex64, "complex64"}, {ort::kElementComplex128, "complex128"},
    {ort::kElementBfloat16, "bfloat16"},
};

// Byte size of one element of the fixed-size types.
struct ElementSize {
  int type;
  size_t bytes;
};
// Types without a fixed size, such as undefined and string, are absent, so element_size gives 0
// for them and extract_raw_tensor refuses them.
constexpr ElementSize kElementSizes[] = {
    {ort::kElementFloat, 4},     {ort::kElementUint8, 1},       {ort::kElementInt8, 1},
    {ort::kElementUint16, 2},    {ort::kElementInt16, 2},       {ort::kElementInt32, 4},
    {ort::kElementInt64, 8},     {ort::kElementBool, 1},        {ort::kElementFloat16, 2},
    {ort::kElementDouble, 8},    {ort::kElementUint32, 4},      {ort::kElementUint64, 8},
    {ort::kElementComplex64, 8}, {ort::kElementComplex128, 16}, {ort::kElementBfloat16, 2},
};

// Indexed by the runtime's value kind number; a number outside the table becomes "value kind N" in
// value_kind_name.
constexpr std::string_view kValueKindNames[] = {"unknown", "tensor",        "sequence", "map",
                                                "opaque",  "sparse tensor", "optional"};

std::string element_name(int type) { return element_type_name(type); }

size_t element_size(int type) {
  for (const ElementSize& e : kElementSizes)
    if (e.type == type) return e.bytes;
  return 0;
}

std::string value_kind_name(int kind) {
  if (kind >= 0 && static_cast<size_t>(kind) < std::size(kValueKindNames))
    return std::string(kValueKindNames[kind]);
  return "value kind " + std::to_string(kind);
}

// Copies the in-memory representation of the values. An empty vector skips memcpy and yields no
// bytes.
template <class T>
std::vector<std::byte> to_bytes(const std::vector<T>& values) {
  std::vector<std::byte> bytes(values.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Releases an ONNX Runtime object at the end of a scope.
template <class T>
struct Owned {
  T* ptr = nullptr;
  void (*release)(T*) = nullptr;
  ~Owned() {
    if (ptr) release(ptr);
  }
};

const char* kNotLoaded = "onnxruntime is not loaded";

// A tensor with any zero dimension has no elements, so there is no data to lend to the runtime.
bool has_zero_dimension(const std::vector<int64_t>& shape) {
  for (int64_t d : shape)
    if (d == 0) return true;
  return false;
}

// The runtime hands each name out in a buffer from its default allocator. The name is copied into
// a std::string and the buffer is freed at once, and a failure to free it is ignored.
Result<std::vector<std::string>> session_names(ort::OrtSession* session, bool inputs) {
  const ort::OrtApi* api = ort::api();
  if (!api || !session) return make_error(kNotLoaded);
  size_t count = 0;
  auto counter = inputs ? api->SessionGetInputCount : api->SessionGetOutputCount;
  if (auto failed = ort::take_error(counter(session, &count))) return make_error(*failed);
  ort::OrtAllocator* allocator = nullptr;
  if (auto failed = ort::take_error(api->GetAllocatorWithDefaultOptions(&allocator)))
    return make_error(*failed);
  auto namer = inputs ? api->SessionGetInputName : api->SessionGetOutputName;
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    if (auto failed = ort::take_error(namer(session, i, allocator, &name))) return make_error(*failed);
    names.emplace_back(name);
    (void)ort::take_error(api->AllocatorFree(allocator, name));
  }
  return names;
}

// A value that is not a tensor returns its declaration with tensor false, an undefined element
// type and no shape. The tensor info pointer belongs to `info` and is not released here. Dynamic
// axes come back negative, and declaration_text shows them as "?".
Result<TensorDeclaration> declaration_of(ort::OrtTypeInfo* info, std::string name) {
  const ort::OrtApi* api = ort::api();
  TensorDeclaration declaration{std::move(name), false, ort::kElementUndefined, {}};
  const ort::OrtTensorTypeAndShapeInfo* tensor = nullptr;
  if (auto failed = ort::take_error(api->CastTypeInfoToTensorInfo(info, &tensor))) return make_error(*failed);
  if (!tensor) return declaration;
  declaration.tensor = true;
  if (auto failed = ort::take_error(api->GetTensorElementType(tensor, &declaration.element_type)))
    return make_error(*failed);
  size_t rank = 0;
  if (auto failed = ort::take_error(api->GetDimensionsCount(tensor, &rank))) return make_error(*failed);
  declaration.shape.resize(rank);
  if (auto failed = ort::take_error(api->GetDimensions(tensor, declaration.shape.data(), rank)))
    return make_error(*failed);
  return declaration;
}

// Every input's or output's declaration, in model order.
Result<std::vector<TensorDeclaration>> session_declarations(ort::OrtSession* session, bool inputs) {
  const ort::OrtApi* api = ort::api();
  auto names = session_names(session, inputs);
  if (!names) return std::move(names).take_error();
  auto typer = inputs ? api->SessionGetInputTypeInfo : api->SessionGetOutputTypeInfo;
  std::vector<TensorDeclaration> declarations;
  for (size_t i = 0; i < names->size(); ++i) {
    // The type info is released at the end of each iteration, after declaration_of has copied what
    // it needs. Index i matches the i-th name read above.
    Owned<ort::OrtTypeInfo> info{nullptr, api->ReleaseTypeInfo};
    if (auto failed = ort::take_error(typer(session, i, &info.ptr))) return make_error(*failed);
    auto declaration = declaration_of(info.ptr, std::move((*names)[i]));
    if (!declaration) return std::move(declaration).take_error();
    declarations.push_back(std::move(*declaration));
  }
  return declarations;
}

// Returns the first declaration with that name. The pointer stays valid only while the vector is
// unchanged.
const TensorDeclaration* find_declaration(const std::vector<TensorDeclaration>& declarations,
                                          std::string_view name) {
  for (const TensorDeclaration& d : declarations)
    if (d.name == name) return &d;
  return nullptr;
}

bool is_float_element(int type) { return type == ort::kElementFloat || type == ort::kElementFloat16; }

}  // namespace

std::string element_type_name(int type) {
  for (const ElementName& e : kElementNames)
    if (e.type == type) return std::string(e.name);
  return "element type " + std::to_string(type);
}

// Example: float32 with shape {-1, 512} gives "float32 [?, 512]".
std::string declaration_text(const TensorDeclaration& declaration) {
  if (!declaration.tensor) return "a value that is not a tensor";
  std::string text = element_type_name(declaration.element_type) + " [";
  for (size_t i = 0; i < declaration.shape.size(); ++i) {
    if (i) text += ", ";
    text += declaration.shape[i] < 0 ? "?" : std::to_string(declaration.shape[i]);
  }
  return text + "]";
}

InputTensor converted_input(const InputTensor& input, TensorElement element) {
  const int from = static_cast<int>(input.element);
  const int to = static_cast<int>(element);
  // Any pair other than float32 and float16 in either direction returns an unchanged copy.
  if (from == to || !is_float_element(from) || !is_float_element(to)) return input;
  // The element count comes from the byte size: 12 bytes of float32 are 3 elements, which become 3
  // halves in 6 bytes.
  const size_t count = input.byte_size() / (from == ort::kElementFloat ? sizeof(float) : sizeof(uint16_t));
  if (to == ort::kElementFloat16) {
    std::vector<uint16_t> halves(count);
    const auto* floats = static_cast<const float*>(input.data());
    for (size_t i = 0; i < count; ++i) halves[i] = float_to_half(floats[i]);
    return InputTensor::f16_moved(input.name, input.shape, std::move(halves));
  }
  std::vector<float> floats(count);
  const auto* halves = static_cast<const uint16_t*>(input.data());
  for (size_t i = 0; i < count; ++i) floats[i] = half_to_float(halves[i]);
  return InputTensor::f32_moved(input.name, input.shape, std::move(floats));
}

// The values are copied into the byte buffer.
InputTensor InputTensor::f32(std::string name, std::vector<int64_t> shape, const std::vector<float>& values) {
  return {std::move(name), TensorElement::f32, std::move(shape), to_bytes(values)};
}

InputTensor InputTensor::i64(std::string name, std::vector<int64_t> shape,
                             const std::vector<int64_t>& values) {
  return {std::move(name), TensorElement::i64, std::move(shape), to_bytes(values)};
}

InputTensor InputTensor::f16(std::string name, std::vector<int64_t> shape,
                             const std::vector<uint16_t>& values) {
  return {std::move(name), TensorElement::f16, std::move(shape), to_bytes(values)};
}

// The moved variants keep the values in their own typed vector and leave `bytes` empty; data() and
// byte_size() look there first.
InputTensor InputTensor::f16_moved(std::string name, std::vector<int64_t> shape,
                                   std::vector<uint16_t>&& values) {
  InputTensor tensor{std::move(name), TensorElement::f16, std::move(shape), {}};
  tensor.halves = std::move(values);
  return tensor;
}

InputTensor InputTensor::f32_moved(std::string name, std::vector<int64_t> shape,
                                   std::vector<float>&& values) {
  InputTensor tensor{std::move(name), TensorElement::f32, std::move(shape), {}};
  tensor.floats = std::move(values);
  return tensor;
}

// The order of checks is halves, floats, then bytes, and it must stay the same as in byte_size.
const void* InputTensor::data() const {
  if (!halves.empty()) return halves.data();
  if (!floats.empty()) return floats.data();
  return bytes.data();
}

size_t InputTensor::byte_size() const {
  if (!halves.empty()) return halves.size() * sizeof(uint16_t);
  if (!floats.empty()) return floats.size() * sizeof(float);
  return bytes.size();
}

// Makes an extracted output usable as an input, keeping its element type number, shape and bytes.
InputTensor InputTensor::from_raw(std::string name, RawTensor tensor) {
  return {std::move(name), static_cast<TensorElement>(tensor.element_type), std::move(tensor.shape),
          std::move(tensor.bytes)};
}

// The other object is left null so that its destructor releases nothing.
SessionOutput& SessionOutput::operator=(SessionOutput&& other) noexcept {
  if (this != &other) {
    if (value_) ort::api()->ReleaseValue(value_);
    value_ = other.value_;
    other.value_ = nullptr;
  }
  return *this;
}

SessionOutput::~SessionOutput() {
  if (value_) ort::api()->ReleaseValue(value_);
}

// The model path and the declarations move with the session, so the lookups by name keep working
// on the new object.
InferenceSession& InferenceSession::operator=(InferenceSession&& other) noexcept {
  if (this != &other) {
    if (session_) ort::api()->ReleaseSession(session_);
    session_ = other.session_;
    other.session_ = nullptr;
    model_path_ = std::move(other.model_path_);
    inputs_ = std::move(other.inputs_);
    outputs_ = std::move(other.outputs_);
  }
  return *this;
}

InferenceSession::~InferenceSession() {
  if (session_) ort::api()->ReleaseSession(session_);
}

// Model order, as read when the session was built.
std::vector<std::string> InferenceSession::input_names() const {
  std::vector<std::string> names;
  for (const TensorDeclaration& d : inputs_) names.push_back(d.name);
  return names;
}

std::vector<std::string> InferenceSession::output_names() const {
  std::vector<std::string> names;
  for (const TensorDeclaration& d : outputs_) names.push_back(d.name);
  return names;
}

const TensorDeclaration* InferenceSession::input(std::string_view name) const {
  return find_declaration(inputs_, name);
}

const TensorDeclaration* InferenceSession::output(std::string_view name) const {
  return find_declaration(outputs_, name);
}

Result<std::vector<SessionOutput>> InferenceSession::run(const std::vector<InputTensor>& inputs,
                                                         const std::vector<std::string>& output_names) {
  const ort::OrtApi* api = ort::api();
  if (!api || !session_) return make_error(kNotLoaded);
  std::vector<std::string> outputs_wanted = output_names;
  // An empty request asks for every output, in declaration order.
  if (outputs_wanted.empty()) outputs_wanted = this->output_names();

  // Describes the borrowed input buffers as ordinary CPU memory.
  Owned<ort::OrtMemoryInfo> memory{nullptr, api->ReleaseMemoryInfo};
  if (auto failed =
          ort::take_error(api->CreateCpuMemoryInfo(ort::kArenaAllocator, ort::kMemoryDefault, &memory.ptr)))
    return make_error(*failed);

  // The input values borrow the tensors' bytes; ONNX Runtime only reads them.
  std::vector<ort::OrtValue*> input_values;
  // Releases every value created so far on any return, including an error in the middle of the
  // loop or from Run.
  struct ReleaseAll {
    std::vector<ort::OrtValue*>& values;
    ~ReleaseAll() {
      for (ort::OrtValue* v : values)
        if (v) ort::api()->ReleaseValue(v);
    }
  } release_inputs{input_values};
  std::vector<const char*> input_names;
  // Inputs converted to the float width the model declares; they must stay
  // in place until the run is over.
  std::vector<InputTensor> converted;
  // The reserve must cover every input, because `input` and the name pointers taken below refer to
  // elements of `converted`. With at most one push per input, the vector never reallocates and
  // those references stay valid until Run.
  converted.reserve(inputs.size());
  for (const InputTensor& given : inputs) {
    // An input the model does not declare passes through unconverted.
    const TensorDeclaration* declared = input(given.name);
    const bool convert = declared && declared->tensor && is_float_element(declared->element_type) &&
                         is_float_element(static_cast<int>(given.element)) &&
                         declared->element_type != static_cast<int>(given.element);
    if (convert)
      converted.push_back(converted_input(given, static_cast<TensorElement>(declared->element_type)));
    const InputTensor& input = convert ? converted.back() : given;
    ort::OrtValue* value = nullptr;
    const int element = static_cast<int>(input.element);
    ort::OrtStatus* status = nullptr;
    if (has_zero_dimension(input.shape)) {
      // No bytes to lend: the library makes the empty tensor itself.
      ort::OrtAllocator* allocator = nullptr;
      if (auto failed = ort::take_error(api->GetAllocatorWithDefaultOptions(&allocator)))
        return make_error(input.name + ": " + *failed);
      // The runtime allocates the empty tensor itself, and the value owns that memory.
      status =
          api->CreateTensorAsOrtValue(allocator, input.shape.data(), input.shape.size(), element, &value);
    } else {
      // The C API takes a non-const pointer.
      void* data = const_cast<void*>(input.data());
      status = api->CreateTensorWithDataAsOrtValue(memory.ptr, data, input.byte_size(), input.shape.data(),
                                                   input.shape.size(), element, &value);
    }
    if (auto failed = ort::take_error(status)) return make_error(input.name + ": " + *failed);
    input_values.push_back(value);
    input_names.push_back(input.name.c_str());
  }
  std::vector<const char*> names_out;
  for (const std::string& name : outputs_wanted) names_out.push_back(name.c_str());
  // Null entries let the runtime allocate each output. Each output is then wrapped at once, so its
  // SessionOutput owns it.
  std::vector<ort::OrtValue*> raw_outputs(names_out.size(), nullptr);
  // Run is called without run options.
  if (auto failed = ort::take_error(api->Run(session_, nullptr, input_names.data(), input_values.data(),
                                             input_values.size(), names_out.data(), names_out.size(),
                                             raw_outputs.data())))
    return make_error(*failed);
  std::vector<SessionOutput> outputs;
  outputs.reserve(raw_outputs.size());
  for (ort::OrtValue* value : raw_outputs) outputs.emplace_back(value);
  return outputs;
}

// The session option that lets idle intra-op threads spin.
constexpr const char* kAllowSpinning = "session.intra_op.allow_spinning";

// The environment must exist before any session can be created. The options set the optimization
// level, the intra-op thread count, and, for sleeping idle threads, turn spinning off.
Result<InferenceSession> build_session(const fs::path& model_path, uint64_t intra_op_threads,
                                       IdleThreads idle) {
  auto env = ort::environment();
  if (!env) return std::move(env).take_error();
  const ort::OrtApi* api = ort::api();

  Owned<ort::OrtSessionOptions> options{nullptr, api->ReleaseSessionOptions};
  if (auto failed = ort::take_error(api->CreateSessionOptions(&options.ptr))) return make_error(*failed);
  if (auto failed =
          ort::take_error(api->SetSessionGraphOptimizationLevel(options.ptr, ort::kOptimizationLayout)))
    return make_error(*failed);
  // A request of 0 threads is treated as 1 before session_thread_count maps it.
  int threads = session_thread_count(intra_op_threads == 0 ? 1 : intra_op_threads);
  if (auto failed = ort::take_error(api->SetIntraOpNumThreads(options.ptr, threads)))
    return make_error(*failed);
  if (idle == IdleThreads::sleep) {
    if (auto failed = ort::take_error(api->AddSessionConfigEntry(options.ptr, kAllowSpinning, "0")))
      return make_error(*failed);
  }

  const std::string shown = model_path.string();
  std::error_code ec;
  // Checked first so that a missing file gets a plain message. An error from the check also counts
  // as missing.
  if (!fs::exists(model_path, ec))
    return make_error("load " + shown + ": File at `" + shown + "` does not exist");
  ort::OrtSession* session = nullptr;
  if (auto failed = ort::take_error(api->CreateSession(*env, model_path.c_str(), options.ptr, &session)))
    return make_error("load " + shown + ": " + *failed);
  // The session is wrapped before its declarations are read, so each early return below releases
  // it.
  InferenceSession built(session, model_path);
  auto inputs = session_declarations(session, true);
  if (!inputs) return make_error("load " + shown + ": " + inputs.error());
  auto outputs = session_declarations(session, false);
  if (!outputs) return make_error("load " + shown + ": " + outputs.error());
  built.inputs_ = std::move(*inputs);
  built.outputs_ = std::move(*outputs);
  return built;
}

namespace {

// `data` points into the output value and is valid only while that SessionOutput lives.
struct TensorFacts {
  int element_type = ort::kElementUndefined;
  std::vector<int64_t> shape;
  size_t count = 0;
  const std::byte* data = nullptr;
};

// Checks that the value is a tensor and reads its type, shape and data.
Result<TensorFacts> tensor_facts(const SessionOutput& output, std::string_view wanted) {
  const ort::OrtApi* api = ort::api();
  if (!api) return make_error(kNotLoaded);
  ort::OrtValue* value = output.value();
  int kind = ort::kValueUnknown;
  if (value) {
    if (auto failed = ort::take_error(api->GetValueType(value, &kind))) return make_error(*failed);
  }
  int is_tensor = 0;
  if (kind == ort::kValueTensor) {
    if (auto failed = ort::take_error(api->IsTensor(value, &is_tensor))) return make_error(*failed);
  }
  if (!is_tensor)
    return make_error("expected a tensor of " + std::string(wanted) + ", found a " + value_kind_name(kind) +
                      " value");
  Owned<ort::OrtTensorTypeAndShapeInfo> info{nullptr, api->ReleaseTensorTypeAndShapeInfo};
  if (auto failed = ort::take_error(api->GetTensorTypeAndShape(value, &info.ptr))) return make_error(*failed);
  TensorFacts facts;
  if (auto failed = ort::take_error(api->GetTensorElementType(info.ptr, &facts.element_type)))
    return make_error(*failed);
  size_t rank = 0;
  if (auto failed = ort::take_error(api->GetDimensionsCount(info.ptr, &rank))) return make_error(*failed);
  facts.shape.resize(rank);
  if (auto failed = ort::take_error(api->GetDimensions(info.ptr, facts.shape.data(), rank)))
    return make_error(*failed);
  if (auto failed = ort::take_error(api->GetTensorShapeElementCount(info.ptr, &facts.count)))
    return make_error(*failed);
  // Sessions are built without execution providers, so every output lives
  // in memory the CPU can read.
  void* data = nullptr;
  if (facts.count > 0) {
    if (auto failed = ort::take_error(api->GetTensorMutableData(value, &data))) return make_error(*failed);
  }
  facts.data = static_cast<const std::byte*>(data);
  return facts;
}

}  // namespace

// Only float32 is accepted, and its elements are copied.
Result<F32Tensor> extract_f32_tensor(const SessionOutput& output) {
  auto facts = tensor_facts(output, "float32");
  if (!facts) return std::move(facts).take_error();
  if (facts->element_type != ort::kElementFloat)
    return make_error("tensor element type mismatch: expected float32, found " +
                      element_name(facts->element_type));
  F32Tensor tensor{facts->shape, std::vector<float>(facts->count)};
  if (facts->count > 0) std::memcpy(tensor.data.data(), facts->data, facts->count * sizeof(float));
  return tensor;
}

// Float32 is copied as it is, and float16 is widened element by element with half_to_float.
Result<F32Tensor> read_float_tensor(const SessionOutput& output) {
  auto facts = tensor_facts(output, "float32 or float16");
  if (!facts) return std::move(facts).take_error();
  F32Tensor tensor{facts->shape, std::vector<float>(facts->count)};
  if (facts->element_type == ort::kElementFloat) {
    if (facts->count > 0) std::memcpy(tensor.data.data(), facts->data, facts->count * sizeof(float));
    return tensor;
  }
  if (facts->element_type != ort::kElementFloat16)
    return make_error("tensor element type mismatch: expected float32 or float16, found " +
                      element_name(facts->element_type));
  const auto* halves = reinterpret_cast<const uint16_t*>(facts->data);
  for (size_t i = 0; i < facts->count; ++i) tensor.data[i] = half_to_float(halves[i]);
  return tensor;
}

// Nothing is copied; the view's pointer is valid only while `output` lives.
Result<F16View> view_f16_tensor(const SessionOutput& output) {
  auto facts = tensor_facts(output, "float16");
  if (!facts) return std::move(facts).take_error();
  if (facts->element_type != ort::kElementFloat16)
    return make_error("tensor element type mismatch: expected float16, found " +
                      element_name(facts->element_type));
  return F16View{std::move(facts->shape), reinterpret_cast<const uint16_t*>(facts->data), facts->count};
}

// The float16 values are copied, so the result outlives the output.
Result<F16Tensor> extract_f16_tensor(const SessionOutput& output) {
  auto view = view_f16_tensor(output);
  if (!view) return std::move(view).take_error();
  F16Tensor tensor{std::move(view->shape), std::vector<uint16_t>(view->count)};
  if (view->count > 0) std::memcpy(tensor.values.data(), view->data, view->count * sizeof(uint16_t));
  return tensor;
}

Result<RawTensor> extract_raw_tensor(const SessionOutput& output) {
  auto facts = tensor_facts(output, "fixed-size elements");
  if (!facts) return std::move(facts).take_error();
  size_t size = element_size(facts->element_type);
  if (size == 0)
    return make_error("tensor element type " + element_name(facts->element_type) +
                      " cannot be copied as bytes");
  // Example: an int64 output of shape [2, 3] has 6 elements and is copied as 48 bytes.
  RawTensor tensor{facts->element_type, facts->shape, std::vector<std::byte>(facts->count * size)};
  if (!tensor.bytes.empty()) std::memcpy(tensor.bytes.data(), facts->data, tensor.bytes.size());
  return tensor;
}

}  // namespace fenx
