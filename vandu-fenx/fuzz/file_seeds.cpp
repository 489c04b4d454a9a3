// Writes the seed corpus of the file fuzzers: one valid sample of every
// format the file road reads, into the folder given.
#include <filesystem>
#include <fstream>

#include "../tests/fixtures/damaged_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& sample : fixtures::valid_samples()) {
    std::ofstream(folder / sample.name, std::ios::binary) << sample.bytes;
  }
  return 0;
}
