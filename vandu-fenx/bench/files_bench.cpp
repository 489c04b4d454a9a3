// Speed of the file road on large inputs: PDF text of a 100-page document and
// decoding plus image signals of a 12-megapixel JPEG. Prints the median of a
// few runs; scripts/bench-files.sh compares whole processes with pdftotext.
//   files_bench                 in-process figures
//   files_bench --write DIR     writes bench.pdf and bench.jpg for the script
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/fixtures/document_fixtures.h"
#include "extraction/mime_sniffer.h"
#include "extraction/pdf_text.h"
#include "image/image_decoder.h"
#include "stage_a/image_signals.h"

namespace {

// 100 pages of 45 lines give 4500 lines of fixed text.
constexpr int kPages = 100;
constexpr int kLinesPerPage = 45;
// 4000 x 3000 = 12,000,000 pixels.
constexpr uint32_t kJpegWidth = 4000;  // 4000 x 3000 = 12 megapixels
constexpr uint32_t kJpegHeight = 3000;
constexpr int kRuns = 5;

// Builds the pages of lines that fixtures::pdf turns into the PDF. Each line is numbered by page
// and line, so no two lines are the same.
std::string hundred_page_pdf() {
  std::vector<std::vector<std::string>> pages;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::string> lines;
    for (int l = 0; l < kLinesPerPage; ++l) {
      lines.push_back("Page " + std::to_string(p + 1) + " line " + std::to_string(l + 1) +
                      ": the quarterly figures show steady growth in every region");
    }
    pages.push_back(std::move(lines));
  }
  return fixtures::pdf(pages);
}

// Runs work kRuns times and returns the middle time. With 5 runs, the sorted times are read at
// index 5 / 2 = 2.
template <class F>
double median_ms(F&& work) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pdf = hundred_page_pdf();
  const std::string jpeg = fixtures::jpeg(kJpegWidth, kJpegHeight);
  // Only exactly "--write DIR" writes the two files and exits without timing. Any other arguments
  // fall through to the timed runs.
  if (argc == 3 && std::string(argv[1]) == "--write") {
    std::filesystem::path dir = argv[2];
    std::ofstream(dir / "bench.pdf", std::ios::binary) << pdf;
    std::ofstream(dir / "bench.jpg", std::ios::binary) << jpeg;
    return 0;
  }
  size_t text_bytes = 0;
  // A failed extraction counts as 0 bytes of text, and its time is still taken.
  double pdf_ms = median_ms([&] { text_bytes = fenx::pdf_text(pdf).value_or("").size(); });
  std::printf("pdf_text, %d pages (%zu bytes in, %zu bytes of text): %.1f ms\n", kPages, pdf.size(),
              text_bytes, pdf_ms);
  double decode_ms = 0;
  double signals_ms = 0;
  // Decoding and signals are timed separately within each run, and each total is divided by kRuns,
  // so these two figures are means rather than medians.
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    auto image = fenx::decode_image(jpeg);
    auto decoded = std::chrono::steady_clock::now();
    // sniff_mime runs inside the signals interval, so its time is counted in signals_ms.
    auto votes = fenx::image_signals(jpeg, image->width, image->height, fenx::sniff_mime(jpeg));
    auto done = std::chrono::steady_clock::now();
    decode_ms += std::chrono::duration<double, std::milli>(decoded - start).count() / kRuns;
    signals_ms += std::chrono::duration<double, std::milli>(done - decoded).count() / kRuns;
  }
  std::printf("decode_image, %ux%u JPEG (%zu bytes): %.1f ms; image_signals: %.3f ms\n", kJpegWidth,
              kJpegHeight, jpeg.size(), decode_ms, signals_ms);
  return 0;
}
