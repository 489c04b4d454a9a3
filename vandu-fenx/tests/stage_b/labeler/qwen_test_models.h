#pragma once
// A stand-in labeler model folder written by make_qwen_models.py (see its
// description for what the small networks do), for tests of the decoder and
// of its users.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fenx::testing {

// Writes the folder; `options` are the script's own (--reply TEXT, --stop ID,
// --no-vision, --full-size, --flat-logits, --echo). True when the script
// succeeded.
inline bool make_qwen_test_models(const std::filesystem::path& folder,
                                  const std::vector<std::string>& options = {}) {
  const std::filesystem::path script =
      std::filesystem::path(FENX_TESTS_DIR) / "stage_b" / "labeler" / "make_qwen_models.py";
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  std::string command =
      std::string(SYSTEM_PYTHON) + " " + quoted(script.string()) + " " + quoted(folder.string());
  for (const std::string& option : options) command += " " + quoted(option);
  return std::system(command.c_str()) == 0;
}

}  // namespace fenx::testing
