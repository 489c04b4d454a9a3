/*
 * Checks, while a stage loads, that the tensors a model declares match what the stage needs.
 * check_input and check_output look a tensor up by name, and choose_output by preferred name or
 * else by position; all three test it with fits. Any failure becomes an error naming the model
 * path, the tensor, its declaration and the need, the need rendered by need_text.
 */
#include "models/tensor_needs.h"

namespace fenx {

namespace {

// Fits when the element type is one of the accepted ones, the rank agrees and every dimension
// fixed on both sides is equal; a negative size on either side matches any. With need [1, -1,
// 1024]: declared [-1, 77, 1024] fits, [2, 77, 1024] does not.
bool fits(const TensorDeclaration& declared, const TensorNeed& need) {
  // A declaration that is not a tensor never fits.
  if (!declared.tensor) return false;
  bool element_ok = false;
  for (int e : need.elements) element_ok |= e == declared.element_type;
  if (!element_ok) return false;
  const size_t rank = declared.shape.size();
  // Without more_dimensions the ranks must be equal; with it the declaration may add trailing
  // dimensions, which the loop below leaves unchecked.
  if (rank < need.shape.size() || (!need.more_dimensions && rank != need.shape.size())) return false;
  for (size_t i = 0; i < need.shape.size(); ++i)
    if (need.shape[i] >= 0 && declared.shape[i] >= 0 && declared.shape[i] != need.shape[i]) return false;
  return true;
}

std::string shown(const InferenceSession& session) { return session.model_path().string(); }

Status misfit(const InferenceSession& session, std::string_view direction, const TensorDeclaration& declared,
              const TensorNeed& need, std::string_view stage) {
  return make_error(shown(session) + ": " + std::string(direction) + " `" + declared.name + "` is declared " +
                    declaration_text(declared) + "; " + std::string(stage) + " needs " + need_text(need));
}

Status check(const InferenceSession& session, bool input, std::string_view name, const TensorNeed& need,
             std::string_view stage) {
  const std::string_view direction = input ? "input" : "output";
  const TensorDeclaration* declared = input ? session.input(name) : session.output(name);
  // A missing name can only be answered with the need, since there is no declaration to show.
  if (!declared)
    return make_error(shown(session) + ": no " + std::string(direction) + " named `" + std::string(name) +
                      "`; " + std::string(stage) + " needs one of " + need_text(need));
  if (!fits(*declared, need)) return misfit(session, direction, *declared, need, stage);
  return {};
}

}  // namespace

std::vector<int> float_elements() { return {ort::kElementFloat, ort::kElementFloat16}; }
std::vector<int> id_elements() { return {ort::kElementInt64}; }

std::string need_text(const TensorNeed& need) {
  std::string text;
  for (size_t i = 0; i < need.elements.size(); ++i) {
    if (i) text += " or ";
    text += element_type_name(need.elements[i]);
  }
  text += " [";
  for (size_t i = 0; i < need.shape.size(); ++i) {
    if (i) text += ", ";
    text += need.shape[i] < 0 ? "?" : std::to_string(need.shape[i]);
  }
  // An empty shape open to more dimensions reads "[…]", not "[, …]".
  if (need.more_dimensions) text += need.shape.empty() ? "…" : ", …";
  return text + "]";
}

Status check_input(const InferenceSession& session, std::string_view name, const TensorNeed& need,
                   std::string_view stage) {
  return check(session, true, name, need, stage);
}

Status check_output(const InferenceSession& session, std::string_view name, const TensorNeed& need,
                    std::string_view stage) {
  return check(session, false, name, need, stage);
}

Result<std::string> choose_output(const InferenceSession& session, std::string_view preferred,
                                  const TensorNeed& need, std::string_view stage) {
  const TensorDeclaration* chosen = session.output(preferred);
  // A preferred output the model lacks falls back to the first declared one, which is then checked
  // like any other; only a model with no outputs fails here.
  if (!chosen && !session.outputs().empty()) chosen = &session.outputs().front();
  if (!chosen)
    return make_error(shown(session) + ": declares no output; " + std::string(stage) + " needs " +
                      need_text(need));
  if (!fits(*chosen, need)) return std::move(misfit(session, "output", *chosen, need, stage)).take_error();
  return chosen->name;
}

}  // namespace fenx
