#pragma once
// Generated stand-ins for the text-embedding models, written into a models
// folder under the registry's file names (make_text_models.py says what they
// compute), and helpers to read their vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tokenizer/tokenizer.h"

namespace fenx::testing {

// "gemma" or "bge"; a variant picks another export of it (see the script).
inline void make_text_model(const std::string& kind, const std::filesystem::path& folder,
                            const std::string& variant = "") {
  std::filesystem::create_directories(folder);
  const std::string command = std::string(SYSTEM_PYTHON) + " " + FENX_TESTS_DIR +
                              "/stage_b/text/make_text_models.py " + kind + " '" + folder.string() + "'" +
                              (variant.empty() ? "" : " " + variant);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The runtime library as the models folder's own copy, for programs run
// without ORT_DYLIB_PATH.
inline void link_onnxruntime(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(ORT_TEST_LIBRARY, folder / "libonnxruntime.so.1");
}

// The unit vector whose values are proportional to `weights` (token -> weight),
// placed at each token's id.
inline std::vector<float> unit_vector(const tok::Tokenizer& tokenizer,
                                      const std::map<std::string, double>& weights, size_t length) {
  std::vector<double> v(length, 0.0);
  double sum = 0.0;
  for (const auto& [token, weight] : weights) {
    auto id = tokenizer.token_to_id(token);
    EXPECT_TRUE(id.has_value()) << token;
    if (id && *id < length) v[*id] += weight;
  }
  for (double x : v) sum += x * x;
  std::vector<float> out;
  for (double x : v) out.push_back(static_cast<float>(sum > 0 ? x / std::sqrt(sum) : 0.0));
  return out;
}

inline void expect_near_vector(const std::vector<float>& actual, const std::vector<float>& expected,
                               const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " at " << i;
}

inline double norm_of(const std::vector<float>& v) {
  double sum = 0.0;
  for (float x : v) sum += static_cast<double>(x) * x;
  return std::sqrt(sum);
}

}  // namespace fenx::testing
