/*
 * Generates small ONNX models with a Python script, builds sessions on them and reads their
 * outputs as float32, float16, raw bytes or floats widened from halves. The tests cover weights
 * stored in a separately named file, choosing and ordering outputs, feeding a raw output back as
 * an input, and the errors for missing or broken model files. Each API-table slot is called
 * directly, in creation-then-release order. Declared input and output types are read at build time
 * and compared with a stage's TensorNeed. Softmax edge cases are checked at the end.
 */
#include "models/inference_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "models/onnx_runtime.h"
#include "models/tensor_needs.h"
#include "temp_dir.h"
#include "util/softmax.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

// Writes one of the generated test models into the folder.
void make_model(const std::vector<std::string>& args) {
  // Each argument is single-quoted for the shell, and a non-zero exit from the script fails the
  // test.
  std::string command = std::string(SYSTEM_PYTHON) + " " + FENX_MODELS_TEST_DIR + "/make_test_models.py";
  for (const std::string& arg : args) command += " '" + arg + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class InferenceSessionTest : public ::testing::Test {
 protected:
  // The fixture stops every test before any model is built if onnxruntime_error reports a problem
  // for the folder.
  void SetUp() override { ASSERT_EQ(onnxruntime_error(dir_.path()), std::nullopt); }
  testsupport::TempDir dir_;
};

TEST_F(InferenceSessionTest, ExternalWeightsUnderAnotherNameLoadAndRun) {
  const fs::path model = dir_.path() / "embeddinggemma-300m.int8.onnx";
  // The weights go into a 250,000,000-byte file whose name is unrelated to the model's file name.
  // The session must still load and run.
  make_model({"external", dir_.path().string(), model.filename().string(), "model_quantized.onnx_data",
              "250000000"});
  ASSERT_EQ(fs::file_size(dir_.path() / "model_quantized.onnx_data"), 250'000'000u);
  auto session = build_session(model, 2);
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ(session->input_names(), std::vector<std::string>{"x"});
  EXPECT_EQ(session->output_names(), std::vector<std::string>{"y"});
  auto outputs = session->run({InputTensor::f32("x", {1, 3}, {1.0f, 2.0f, 3.0f})});
  ASSERT_TRUE(outputs) << outputs.error();
  ASSERT_EQ(outputs->size(), 1u);
  auto tensor = extract_f32_tensor((*outputs)[0]);
  ASSERT_TRUE(tensor) << tensor.error();
  EXPECT_EQ(tensor->shape, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(tensor->data, (std::vector<float>{22.0f, 28.0f}));
}

TEST_F(InferenceSessionTest, AHalfFloatOutputIsNotAFloatTensor) {
  make_model({"half", dir_.path().string(), "half.onnx"});
  auto session = build_session(dir_.path() / "half.onnx", 0);
  ASSERT_TRUE(session) << session.error();
  auto outputs = session->run({InputTensor::f32("x", {2}, {1.0f, -2.0f})});
  ASSERT_TRUE(outputs) << outputs.error();
  auto tensor = extract_f32_tensor((*outputs)[0]);
  ASSERT_FALSE(tensor);
  // Float32 extraction refuses a float16 output and names both types.
  EXPECT_EQ(tensor.error(), "tensor element type mismatch: expected float32, found float16");
  // The same output can still be copied as raw half floats: 1.0 and -2.0.
  auto raw = extract_raw_tensor((*outputs)[0]);
  ASSERT_TRUE(raw) << raw.error();
  EXPECT_EQ(raw->element_type, ort::kElementFloat16);
  ASSERT_EQ(raw->bytes.size(), 4u);
  uint16_t halves[2];
  std::memcpy(halves, raw->bytes.data(), sizeof halves);
  EXPECT_EQ(halves[0], 0x3C00);
  EXPECT_EQ(halves[1], 0xC000);
}

TEST_F(InferenceSessionTest, IntegerInputsChosenOutputsAndRawFeedBack) {
  make_model({"mixed", dir_.path().string(), "mixed.onnx"});
  auto session = build_session(dir_.path() / "mixed.onnx", 3);
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ(session->output_names(), (std::vector<std::string>{"sum", "ids_out"}));
  auto outputs = session->run(
      {InputTensor::f32("x", {3}, {0.5f, 1.5f, 2.5f}), InputTensor::i64("ids", {3}, {10, 20, 30})},
      {"ids_out", "sum"});
  ASSERT_TRUE(outputs) << outputs.error();
  auto ids = extract_raw_tensor((*outputs)[0]);
  ASSERT_TRUE(ids) << ids.error();
  EXPECT_EQ(ids->element_type, ort::kElementInt64);
  EXPECT_EQ(ids->shape, (std::vector<int64_t>{3}));
  // The int64 output is readable raw but refused by float32 extraction.
  EXPECT_FALSE(extract_f32_tensor((*outputs)[0]));
  auto sum = extract_f32_tensor((*outputs)[1]);
  ASSERT_TRUE(sum) << sum.error();
  // The sum is x plus ids element by element: 0.5 + 10, 1.5 + 20 and 2.5 + 30.
  EXPECT_EQ(sum->data, (std::vector<float>{10.5f, 21.5f, 32.5f}));

  // An output fed back as an input keeps its type and bytes.
  auto again =
      session->run({InputTensor::f32("x", {3}, {0, 0, 0}), InputTensor::from_raw("ids", *ids)}, {"sum"});
  ASSERT_TRUE(again) << again.error();
  // With x at zero, the sum equals the fed-back ids, which shows that the raw int64 bytes arrived
  // unchanged.
  EXPECT_EQ(extract_f32_tensor((*again)[0])->data, (std::vector<float>{10, 20, 30}));

  // Leaving out the declared ids input makes the run fail.
  auto bad = session->run({InputTensor::f32("x", {3}, {0, 0, 0})}, {"sum"});
  EXPECT_FALSE(bad);
}

TEST_F(InferenceSessionTest, MissingAndBrokenModelFiles) {
  const fs::path missing = dir_.path() / "missing.onnx";
  auto session = build_session(missing, 2);
  ASSERT_FALSE(session);
  // The error is "load <path>: " followed by the runtime's own message.
  EXPECT_EQ(session.error(),
            "load " + missing.string() + ": File at `" + missing.string() + "` does not exist");

  const fs::path broken = dir_.write("broken.onnx", "this is not a model");
  session = build_session(broken, 2);
  ASSERT_FALSE(session);
  // Only the prefix is checked for the broken file, plus the condition that some runtime message
  // follows it.
  EXPECT_EQ(session.error().rfind("load " + broken.string() + ": ", 0), 0u) << session.error();
  EXPECT_GT(session.error().size(), ("load " + broken.string() + ": ").size());
}

// Calls every slot we declare straight through the table, so a slot in the
// wrong place fails here rather than deep inside a stage.
TEST_F(InferenceSessionTest, EveryDeclaredSlotAnswersAsDocumented) {
  make_model({"mixed", dir_.path().string(), "mixed.onnx"});
  const ort::OrtApi* api = ort::api();
  ASSERT_NE(api, nullptr);

  // Throughout this test, a null OrtStatus* return means the call succeeded.
  ort::OrtEnv* env = nullptr;
  ASSERT_EQ(api->CreateEnv(ort::kLogError, "slots", &env), nullptr);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(api->EnableTelemetryEvents(env), nullptr);

  ort::OrtSessionOptions* options = nullptr;
  ASSERT_EQ(api->CreateSessionOptions(&options), nullptr);
  EXPECT_EQ(api->SetSessionGraphOptimizationLevel(options, ort::kOptimizationLayout), nullptr);
  EXPECT_EQ(api->SetIntraOpNumThreads(options, 1), nullptr);

  // A failing call: its status carries a message naming the missing file.
  ort::OrtSession* session = nullptr;
  ort::OrtStatus* failed = api->CreateSession(env, "/nonexistent/model.onnx", options, &session);
  ASSERT_NE(failed, nullptr);
  EXPECT_NE(std::string(api->GetErrorMessage(failed)).find("/nonexistent/model.onnx"), std::string::npos);
  // A failed status belongs to the caller and is released once its message has been read.
  api->ReleaseStatus(failed);

  const std::string path = (dir_.path() / "mixed.onnx").string();
  ASSERT_EQ(api->CreateSession(env, path.c_str(), options, &session), nullptr);
  size_t inputs = 0, outputs = 0;
  EXPECT_EQ(api->SessionGetInputCount(session, &inputs), nullptr);
  EXPECT_EQ(api->SessionGetOutputCount(session, &outputs), nullptr);
  EXPECT_EQ(inputs, 2u);
  EXPECT_EQ(outputs, 2u);
  ort::OrtAllocator* allocator = nullptr;
  ASSERT_EQ(api->GetAllocatorWithDefaultOptions(&allocator), nullptr);
  char* name = nullptr;
  // Index 1 is the second declared input. Names come from the allocator and go back to it through
  // AllocatorFree.
  ASSERT_EQ(api->SessionGetInputName(session, 1, allocator, &name), nullptr);
  EXPECT_STREQ(name, "ids");
  EXPECT_EQ(api->AllocatorFree(allocator, name), nullptr);
  ASSERT_EQ(api->SessionGetOutputName(session, 0, allocator, &name), nullptr);
  EXPECT_STREQ(name, "sum");
  EXPECT_EQ(api->AllocatorFree(allocator, name), nullptr);

  ort::OrtMemoryInfo* memory = nullptr;
  ASSERT_EQ(api->CreateCpuMemoryInfo(ort::kArenaAllocator, ort::kMemoryDefault, &memory), nullptr);
  float x[2] = {1.0f, 2.0f};
  int64_t ids[2] = {3, 4};
  int64_t shape[1] = {2};
  ort::OrtValue* values[2] = {nullptr, nullptr};
  // These tensors wrap the stack arrays rather than owning copies, so x and ids must outlive
  // values[0] and values[1].
  ASSERT_EQ(
      api->CreateTensorWithDataAsOrtValue(memory, x, sizeof x, shape, 1, ort::kElementFloat, &values[0]),
      nullptr);
  ASSERT_EQ(
      api->CreateTensorWithDataAsOrtValue(memory, ids, sizeof ids, shape, 1, ort::kElementInt64, &values[1]),
      nullptr);
  const char* input_names[2] = {"x", "ids"};
  const char* output_names[1] = {"sum"};
  ort::OrtValue* result = nullptr;
  // The run options are null and one of the two outputs is requested, so result holds only sum.
  ASSERT_EQ(api->Run(session, nullptr, input_names, values, 2, output_names, 1, &result), nullptr);

  int is_tensor = 0, kind = 0, element = 0;
  EXPECT_EQ(api->IsTensor(result, &is_tensor), nullptr);
  EXPECT_EQ(is_tensor, 1);
  EXPECT_EQ(api->GetValueType(result, &kind), nullptr);
  EXPECT_EQ(kind, ort::kValueTensor);
  ort::OrtTensorTypeAndShapeInfo* info = nullptr;
  ASSERT_EQ(api->GetTensorTypeAndShape(result, &info), nullptr);
  EXPECT_EQ(api->GetTensorElementType(info, &element), nullptr);
  EXPECT_EQ(element, ort::kElementFloat);
  size_t rank = 0, count = 0;
  EXPECT_EQ(api->GetDimensionsCount(info, &rank), nullptr);
  EXPECT_EQ(rank, 1u);
  int64_t dims[1] = {0};
  EXPECT_EQ(api->GetDimensions(info, dims, 1), nullptr);
  EXPECT_EQ(dims[0], 2);
  EXPECT_EQ(api->GetTensorShapeElementCount(info, &count), nullptr);
  EXPECT_EQ(count, 2u);
  void* data = nullptr;
  ASSERT_EQ(api->GetTensorMutableData(result, &data), nullptr);
  // sum = x + ids, so the values are 1 + 3 and 2 + 4.
  EXPECT_EQ(static_cast<float*>(data)[0], 4.0f);
  EXPECT_EQ(static_cast<float*>(data)[1], 6.0f);

  // Each object created above is released exactly once. The environment is released last because
  // the session and options were created under it.
  api->ReleaseTensorTypeAndShapeInfo(info);
  api->ReleaseValue(result);
  api->ReleaseValue(values[0]);
  api->ReleaseValue(values[1]);
  api->ReleaseMemoryInfo(memory);
  api->ReleaseSession(session);
  api->ReleaseSessionOptions(options);
  api->ReleaseEnv(env);
}

// What the model declares is read once at build time, and a float input is
// fed in the width the model declares.
TEST_F(InferenceSessionTest, DeclaredTypesAreReadAndFloatInputsConverted) {
  make_model({"declared", dir_.path().string(), "declared.onnx"});
  auto session = build_session(dir_.path() / "declared.onnx", 1);
  ASSERT_TRUE(session) << session.error();
  ASSERT_EQ(session->inputs().size(), 2u);
  // Dimensions the model leaves open are written as ?.
  EXPECT_EQ(declaration_text(session->inputs()[0]), "float16 [?, 2]");
  EXPECT_EQ(declaration_text(session->inputs()[1]), "int64 [1, ?]");
  EXPECT_EQ(session->output_names(), (std::vector<std::string>{"ids_out", "doubled"}));
  // Lookup by name returns a pointer, which is null for a name the model does not declare.
  ASSERT_NE(session->output("doubled"), nullptr);
  EXPECT_EQ(session->output("doubled")->element_type, ort::kElementFloat);
  EXPECT_EQ(session->input("missing"), nullptr);
  EXPECT_EQ(session->model_path(), dir_.path() / "declared.onnx");

  // 0.1 is not a half: it goes in as the nearest one, 0.0999755859375.
  auto outputs = session->run(
      {InputTensor::f32("x", {2, 2}, {1.5f, -2.0f, 0.1f, 65504.0f}), InputTensor::i64("ids", {1, 2}, {7, 8})},
      {"doubled"});
  ASSERT_TRUE(outputs) << outputs.error();
  auto doubled = read_float_tensor((*outputs)[0]);
  ASSERT_TRUE(doubled) << doubled.error();
  EXPECT_EQ(doubled->shape, (std::vector<int64_t>{2, 2}));
  // 65504 is the largest half, and doubling it in the float32 output gives 131008. The nearest
  // half to 0.1, doubled, gives 0.199951171875.
  EXPECT_EQ(doubled->data, (std::vector<float>{3.0f, -4.0f, 0.199951171875f, 131008.0f}));
}

TEST_F(InferenceSessionTest, HalfOutputsReadAsFloatsAndOtherTypesRefused) {
  make_model({"half", dir_.path().string(), "half.onnx"});
  auto session = build_session(dir_.path() / "half.onnx", 1);
  ASSERT_TRUE(session) << session.error();
  auto outputs = session->run({InputTensor::f32("x", {2}, {1.0f, -2.0f})});
  ASSERT_TRUE(outputs) << outputs.error();
  // Half outputs are widened to float32 here, instead of being refused as extract_f32_tensor
  // refuses them.
  auto floats = read_float_tensor((*outputs)[0]);
  ASSERT_TRUE(floats) << floats.error();
  EXPECT_EQ(floats->data, (std::vector<float>{1.0f, -2.0f}));

  make_model({"mixed", dir_.path().string(), "mixed.onnx"});
  auto mixed = build_session(dir_.path() / "mixed.onnx", 1);
  ASSERT_TRUE(mixed) << mixed.error();
  auto ids = mixed->run({InputTensor::f32("x", {1}, {1.0f}), InputTensor::i64("ids", {1}, {2})}, {"ids_out"});
  ASSERT_TRUE(ids) << ids.error();
  auto refused = read_float_tensor((*ids)[0]);
  ASSERT_FALSE(refused);
  // Integer outputs are refused, and the message lists both accepted types.
  EXPECT_EQ(refused.error(), "tensor element type mismatch: expected float32 or float16, found int64");
}

// A declaration that a stage cannot serve names the file, the tensor, what
// it declares and what is needed.
TEST_F(InferenceSessionTest, TensorNeedsNameWhatDoesNotFit) {
  make_model({"declared", dir_.path().string(), "declared.onnx"});
  auto session = build_session(dir_.path() / "declared.onnx", 1);
  ASSERT_TRUE(session) << session.error();
  const std::string file = (dir_.path() / "declared.onnx").string();
  // A -1 in a need matches any size and prints as ?.
  const TensorNeed floats_n2{float_elements(), {-1, 2}};
  EXPECT_TRUE(check_input(*session, "x", floats_n2, "the test stage"));
  struct Case {
    const char* name;
    TensorNeed need;
    bool input;
    std::string message;
  };
  // Each case gives the tensor, the need, whether it is an input, and the exact refusal expected.
  // An empty message means the need must fit.
  const std::vector<Case> cases = {
      {"x", TensorNeed{id_elements(), {-1, 2}}, true,
       file + ": input `x` is declared float16 [?, 2]; the test stage needs int64 [?, 2]"},
      {"x", TensorNeed{float_elements(), {-1, 3}}, true,
       file + ": input `x` is declared float16 [?, 2]; the test stage needs float32 or float16 [?, 3]"},
      {"ids", TensorNeed{id_elements(), {1, -1, -1}}, true,
       file + ": input `ids` is declared int64 [1, ?]; the test stage needs int64 [1, ?, ?]"},
      {"pixels", floats_n2, true,
       file + ": no input named `pixels`; the test stage needs one of float32 or float16 [?, 2]"},
      {"doubled", TensorNeed{float_elements(), {1, -1}, true}, false, ""},
      {"doubled", TensorNeed{float_elements(), {-1, -1, -1}, true}, false,
       file + ": output `doubled` is declared float32 [?, 2]; the test stage needs float32 or float16 [?, ?, "
              "?, …]"},
  };
  for (const Case& c : cases) {
    Status fits = c.input ? check_input(*session, c.name, c.need, "the test stage")
                          : check_output(*session, c.name, c.need, "the test stage");
    if (c.message.empty()) {
      EXPECT_TRUE(fits) << c.name << ": " << fits.error();
    } else {
      ASSERT_FALSE(fits) << c.name;
      EXPECT_EQ(fits.error(), c.message);
    }
  }

  // By position unless the preferred name is declared.
  EXPECT_EQ(*choose_output(*session, "doubled", floats_n2, "the test stage"), "doubled");
  // "embeds" is not declared, so the first output by position, ids_out, is checked. Its int64 type
  // does not fit the need.
  auto first = choose_output(*session, "embeds", floats_n2, "the test stage");
  ASSERT_FALSE(first);
  EXPECT_EQ(
      first.error(),
      file + ": output `ids_out` is declared int64 [1, ?]; the test stage needs float32 or float16 [?, 2]");
}

TEST(Softmax, EdgeCases) {
  // Equal inputs share the probability evenly. With 1000 against 0, exp(-1000) underflows to
  // exactly 0.
  EXPECT_EQ(softmax({0.0f, 0.0f}), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(softmax({1000.0f, 0.0f}), (std::vector<float>{1.0f, 0.0f}));
  // An empty input gives an empty result rather than a division by zero.
  EXPECT_TRUE(softmax({}).empty());
  std::vector<float> p = softmax({1.0f, 2.0f, 3.0f});
  EXPECT_NEAR(p[0] + p[1] + p[2], 1.0f, 1e-6f);
  EXPECT_GT(p[2], p[1]);
  // A NaN never becomes the maximum: the other entry is still shifted by
  // 1000 and stays finite (the NaN sum falls back to the smallest divisor).
  std::vector<float> with_nan = softmax({std::nanf(""), 1000.0f});
  EXPECT_TRUE(std::isnan(with_nan[0]));
  EXPECT_TRUE(std::isfinite(with_nan[1]));
  // Shifting both entries by their maximum turns each into exp(0) = 1, so the result is 0.5 each
  // instead of underflow.
  std::vector<float> all_low = softmax({-1e30f, -1e30f});
  EXPECT_EQ(all_low, (std::vector<float>{0.5f, 0.5f}));
}

}  // namespace
}  // namespace fenx
