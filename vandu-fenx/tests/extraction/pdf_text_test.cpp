/*
 * Tests pdf_text and, through the shared library's C entry points, how far into a document the
 * reader goes. The tests check that every page's text comes back in page order, that pages after
 * the wanted amount are never read, and that image-only or damaged input gives nothing without
 * writing to stderr.
 */
#include "extraction/pdf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "../fixtures/document_fixtures.h"
#include "extraction/tidy_text.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"

namespace fenx {
namespace {

TEST(PdfText, ExtractsTheTextOfEveryPage) {
  std::string bytes =
      fixtures::pdf({{"Quarterly report for the board", "Revenue grew strongly"}, {"Second page text"}});
  auto text = pdf_text(bytes);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("Quarterly report for the board"), std::string::npos);
  EXPECT_NE(text->find("Revenue grew strongly"), std::string::npos);
  EXPECT_NE(text->find("Second page text"), std::string::npos);
  // Page one's text must come before page two's.
  EXPECT_LT(text->find("Quarterly"), text->find("Second page"));
}

// The reader stops after the page that brings the text to the amount the
// caller keeps: a long document's later pages are never read.
TEST(PdfText, PagesAfterTheCapAreNotRead) {
  // The library is loaded from beside the test executable, and its extraction entry is called
  // directly so that the amount of text wanted can be set.
  auto module = platform::DynamicLibrary::open(platform::executable_path().parent_path() / "libfenx-pdf.so");
  ASSERT_TRUE(module.ok()) << module.error();
  using Extract = int (*)(const char*, int, size_t, char**, size_t*);
  using Release = void (*)(char*);
  const auto extract = reinterpret_cast<Extract>(module->symbol("fenx_pdf_extract_start"));
  const auto release = reinterpret_cast<Release>(module->symbol("fenx_pdf_free"));
  ASSERT_TRUE(extract && release);
  const std::string bytes = fixtures::pdf({{"Alpha page words"}, {"Beta page words"}, {"Gamma page words"}});
  // Which pages' words the text holds, and its length.
  auto pages_read = [&](size_t enough) {
    char* text = nullptr;
    size_t size = 0;
    // A return of 0 means success. The returned buffer of size bytes is handed back through
    // release.
    EXPECT_EQ(extract(bytes.data(), static_cast<int>(bytes.size()), enough, &text, &size), 0);
    const std::string read(text, size);
    release(text);
    std::string which;
    for (const char* word : {"Alpha", "Beta", "Gamma"})
      if (read.find(word) != std::string::npos) which += word;
    return std::pair{which, size};
  };
  // With one byte wanted, the first page already suffices, so only Alpha is read. Its length
  // first_size then marks the boundary: asking for exactly first_size still stops after page one,
  // one byte more pulls in page two, and kExtractedTextLimit reads all three.
  const auto [first, first_size] = pages_read(1);
  EXPECT_EQ(first, "Alpha");
  EXPECT_EQ(pages_read(first_size).first, "Alpha");
  EXPECT_EQ(pages_read(first_size + 1).first, "AlphaBeta");
  EXPECT_EQ(pages_read(kExtractedTextLimit).first, "AlphaBetaGamma");
}

TEST(PdfText, ImageOnlyPageGivesNothing) { EXPECT_FALSE(pdf_text(fixtures::pdf({{}})).has_value()); }

TEST(PdfText, DamagedInputGivesNothingAndPrintsNothing) {
  std::string good = fixtures::pdf({{"Some readable words in here"}});
  // The cases are empty input, a bare header, a header followed by garbage, the first third of a
  // valid PDF, and 4096 bytes of FF.
  const std::string cases[] = {
      "",
      "%PDF-",
      "%PDF-1.7\n garbage garbage garbage",
      good.substr(0, good.size() / 3),
      std::string(4096, '\xFF'),
  };
  for (const std::string& bytes : cases) {
    testing::internal::CaptureStderr();
    auto text = pdf_text(bytes);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(text.has_value()) << bytes.size();
    // Failure must be silent: nothing may appear on stderr.
    EXPECT_EQ(err, "");
  }
}

}  // namespace
}  // namespace fenx
