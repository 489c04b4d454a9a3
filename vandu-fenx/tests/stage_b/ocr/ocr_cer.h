#pragma once
// What the OCR error-rate tests share: the character error rate after
// collapsing blanks, the tesseract command-line program as the yardstick,
// and the rendering of a labelled set with Debian's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace fenx::testing {

inline std::string collapse_blanks(const std::string& text) {
  static const std::regex blanks("\\s+");
  std::string out = std::regex_replace(text, blanks, " ");
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Edit distance over bytes over the reference length.
inline double cer(const std::string& reference, const std::string& hypothesis) {
  const std::string ref = collapse_blanks(reference), hyp = collapse_blanks(hypothesis);
  std::vector<size_t> previous(hyp.size() + 1), current(hyp.size() + 1);
  for (size_t j = 0; j <= hyp.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= ref.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= hyp.size(); ++j)
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ref[i - 1] != hyp[j - 1])});
    previous.swap(current);
  }
  return static_cast<double>(previous[hyp.size()]) / static_cast<double>(std::max<size_t>(ref.size(), 1));
}

inline std::string tesseract_cli(const std::filesystem::path& image) {
  testsupport::ProgramRun run;
  run.executable = "/usr/bin/tesseract";
  run.args = {image.string(), "-"};
  run.feed_stdin = false;
  run.env["OMP_THREAD_LIMIT"] = "2";
  const auto done = testsupport::run_program(run);
  EXPECT_EQ(done.status, 0) << done.err;
  return done.out;
}

inline std::string set_renderer(const std::string& script) {
  return std::string(FENX_TESTS_DIR) + "/stage_b/ocr/" + script;
}

// The fonts a renderer draws with that this machine lacks, one a line
// (empty when all are there): the rates hold for Debian's fonts only.
inline std::string missing_fonts(const std::string& script) {
  testsupport::ProgramRun run;
  run.executable = SYSTEM_PYTHON;
  run.args = {set_renderer(script), "--missing-fonts"};
  run.feed_stdin = false;
  const auto done = testsupport::run_program(run);
  EXPECT_EQ(done.status, 0) << done.err;
  return done.out;
}

// Renders a set into `folder`; extra arguments go to the renderer.
inline void render_set(const std::string& script, const std::filesystem::path& folder,
                       const std::vector<std::string>& extra = {}) {
  testsupport::ProgramRun run;
  run.executable = SYSTEM_PYTHON;
  run.args = {set_renderer(script), folder.string()};
  run.args.insert(run.args.end(), extra.begin(), extra.end());
  run.feed_stdin = false;
  const auto done = testsupport::run_program(run);
  ASSERT_EQ(done.status, 0) << done.err;
}

}  // namespace fenx::testing
