#include "extraction/pdf_text.h"

#include <gtest/gtest.h>

#include <string>

#include "../fixtures/document_fixtures.h"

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
  EXPECT_LT(text->find("Quarterly"), text->find("Second page"));
}

TEST(PdfText, ImageOnlyPageGivesNothing) { EXPECT_FALSE(pdf_text(fixtures::pdf({{}})).has_value()); }

TEST(PdfText, DamagedInputGivesNothingAndPrintsNothing) {
  std::string good = fixtures::pdf({{"Some readable words in here"}});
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
    EXPECT_EQ(err, "");
  }
}

}  // namespace
}  // namespace fenx
