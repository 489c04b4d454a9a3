#include "bin/embed_output.h"

#include "json/json_writer.h"

namespace fenx {

std::string render_embedding(const std::string& model, const std::vector<float>& vector, bool compact) {
  JsonValue object = JsonValue::object();
  object.set("dim", static_cast<uint64_t>(vector.size()));
  object.set("model", model);
  object.set("vector", JsonValue::array_of_f32(vector));
  return compact ? object.to_compact() : object.to_pretty();
}

Status print_embedding(const std::string& model, std::vector<float> vector, bool compact, std::FILE* out) {
  std::string text = render_embedding(model, vector, compact);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  return {};
}

}  // namespace fenx
