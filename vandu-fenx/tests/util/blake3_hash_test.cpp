/*
 * Checks the BLAKE3 helpers three ways: the one-shot hex digest against a fixed value, against an
 * external b3sum program over input sizes around block and chunk edges, and against the
 * incremental hasher fed in uneven pieces.
 */
#include "util/blake3_hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run_program.h"

namespace {

// Pipes the input to the b3sum executable on stdin and returns its hex digest; a nonzero exit
// status fails the calling test but still returns whatever was read.
std::string b3sum_of(const std::string& input) {
  testsupport::ProgramRun run;
  run.executable = B3SUM_EXE;
  run.args = {"--no-names"};
  run.stdin_text = input;
  auto result = testsupport::run_program(run);
  EXPECT_EQ(result.status, 0) << result.err;
  // With --no-names the output is the 64 hex digits of the 32-byte digest and then a newline,
  // which the cut drops.
  return result.out.substr(0, 64);
}

TEST(Blake3Hash, EmptyInputHasTheKnownDigest) {
  EXPECT_EQ(fenx::blake3_hex(""), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(Blake3Hash, MatchesB3sumAcrossChunkAndSimdBoundaries) {
  // 1024 bytes is one chunk; larger inputs exercise the parallel back ends.
  for (size_t size : {1u, 63u, 64u, 1023u, 1024u, 1025u, 8192u, 100000u}) {
    std::string input(size, '\0');
    // The byte pattern repeats every 251 bytes, so it does not line up with the 64- or 1024-byte
    // boundaries.
    for (size_t i = 0; i < size; ++i) input[i] = static_cast<char>(i % 251);
    EXPECT_EQ(fenx::blake3_hex(input), b3sum_of(input)) << "size " << size;
  }
}

TEST(Blake3Hash, IncrementalEqualsOneShot) {
  std::string input(5000, 'x');
  fenx::Blake3Hasher h;
  // The pieces are 1, 2999 and 2000 bytes, so the chunk edges at 1024 and 2048 fall inside the
  // second update and the last piece starts partway through a chunk.
  h.update(input.substr(0, 1));
  h.update(input.substr(1, 2999));
  h.update(input.substr(3000));
  EXPECT_EQ(h.finish_hex(), fenx::blake3_hex(input));
}

}  // namespace
