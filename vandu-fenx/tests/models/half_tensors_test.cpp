// Half-float outputs read in place or copied, and half-float inputs whose
// values are taken over rather than copied.
#include <gtest/gtest.h>

#include <cstdlib>

#include "models/inference_session.h"
#include "models/onnx_runtime.h"
#include "temp_dir.h"

namespace fenx {
namespace {

// Every argument is wrapped in single quotes for the shell. A non-zero exit from the script fails
// the calling test at once.
void make_model(const std::vector<std::string>& args) {
  std::string command = std::string(SYSTEM_PYTHON) + " " + FENX_MODELS_TEST_DIR + "/make_test_models.py";
  for (const std::string& arg : args) command += " '" + arg + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(HalfTensors, OutputsReadAsHalvesOnlyWhenTheyAreHalves) {
  testsupport::TempDir dir;
  // The test stops here if onnxruntime_error reports anything for the folder, before any model is
  // generated.
  ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
  make_model({"half", dir.path().string(), "half.onnx"});
  make_model({"mixed", dir.path().string(), "mixed.onnx"});

  auto half = build_session(dir.path() / "half.onnx", 1);
  ASSERT_TRUE(half) << half.error();
  auto outputs = half->run({InputTensor::f32("x", {2}, {1.0f, -2.0f})});
  ASSERT_TRUE(outputs) << outputs.error();
  // The view reads the output's halves in place. 0x3C00 and 0xC000 are the half-float bit patterns
  // for 1.0 and -2.0.
  auto view = view_f16_tensor(outputs->front());
  ASSERT_TRUE(view) << view.error();
  EXPECT_EQ(view->shape, (std::vector<int64_t>{2}));
  ASSERT_EQ(view->count, 2u);
  EXPECT_EQ(view->data[0], 0x3C00);
  EXPECT_EQ(view->data[1], 0xC000);
  // The copying reader gives the same bit patterns, but in a vector the result owns.
  auto copied = extract_f16_tensor(outputs->front());
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(copied->values, (std::vector<uint16_t>{0x3C00, 0xC000}));

  auto mixed = build_session(dir.path() / "mixed.onnx", 1);
  ASSERT_TRUE(mixed) << mixed.error();
  auto floats = mixed->run({InputTensor::f32("x", {1}, {0.5f}), InputTensor::i64("ids", {1}, {2})}, {"sum"});
  ASSERT_TRUE(floats) << floats.error();
  // A float32 output is refused by name, and the message gives both the expected and the found
  // type.
  auto wrong = extract_f16_tensor(floats->front());
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "tensor element type mismatch: expected float16, found float32");
}

TEST(HalfTensors, MovedValuesAreTheTensorsData) {
  std::vector<uint16_t> values = {1, 2, 3};
  const uint16_t* storage = values.data();
  // The moved constructor takes over the vector's buffer: data() points at the original storage,
  // byte_size is 3 halves × 2 bytes, and bytes stays empty.
  InputTensor tensor = InputTensor::f16_moved("past", {1, 3}, std::move(values));
  EXPECT_EQ(tensor.data(), static_cast<const void*>(storage));
  EXPECT_EQ(tensor.byte_size(), 6u);
  EXPECT_TRUE(tensor.bytes.empty());
  std::vector<float> floats = {0.5f, 1.5f};
  const float* float_storage = floats.data();
  // The float32 variant behaves the same way, so two floats give 8 bytes at the moved-in address.
  InputTensor rows = InputTensor::f32_moved("rows", {2}, std::move(floats));
  EXPECT_EQ(rows.data(), static_cast<const void*>(float_storage));
  EXPECT_EQ(rows.byte_size(), 8u);
  // The copying constructor fills bytes instead, so halves stays empty while the size is the same
  // 6 bytes.
  InputTensor copied = InputTensor::f16("past", {1, 3}, {1, 2, 3});
  EXPECT_EQ(copied.byte_size(), 6u);
  EXPECT_TRUE(copied.halves.empty());
}

}  // namespace
}  // namespace fenx
