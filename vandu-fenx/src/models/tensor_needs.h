#pragma once
// What a learned stage needs of the tensors its model declares, checked once
// while the stage loads. A model made elsewhere may declare other element
// types, ranks or output orders than the stage was written for; a mismatch
// fails the load with a message that names the model file, the tensor, what
// it declares and what the stage needs, instead of giving wrong scores later.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models/inference_session.h"
#include "util/result.h"

namespace fenx {

struct TensorNeed {
  std::vector<int> elements;  // accepted element types
  // The shape the stage relies on: -1 for any size, else a size that the
  // model must declare (or leave open). With `more_dimensions` further
  // dimensions may follow.
  std::vector<int64_t> shape;
  bool more_dimensions = false;
};

// Accepted element sets: floats of either width (converted on the way in
// and out), and token ids.
std::vector<int> float_elements();
std::vector<int> id_elements();

// "float32 or float16 [1, ?, 1024]".
std::string need_text(const TensorNeed& need);

// Empty when the declaration fits, else the loading error; `stage` names who
// needs it ("the image stage").
Status check_input(const InferenceSession& session, std::string_view name, const TensorNeed& need,
                   std::string_view stage);
Status check_output(const InferenceSession& session, std::string_view name, const TensorNeed& need,
                    std::string_view stage);

// The output a stage reads by position: the one named `preferred` when the
// model declares it, else the first one. Checked like check_output; the
// chosen name, or the loading error.
Result<std::string> choose_output(const InferenceSession& session, std::string_view preferred,
                                  const TensorNeed& need, std::string_view stage);

}  // namespace fenx
