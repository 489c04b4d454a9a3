#include "extraction/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace fenx {
namespace {

TEST(HtmlToText, RemovesScriptAndStyleElementsWithTheirContent) {
  std::string html =
      "<html><head><style>body { color: red }</style><SCRIPT type=\"text/javascript\">var hidden = "
      "1;</SCRIPT>"
      "</head><body><p>Visible paragraph text</p><scripts>about scripts</scripts></body></html>";
  auto text = html_to_text(html);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->find("hidden"), std::string::npos);
  EXPECT_EQ(text->find("color"), std::string::npos);
  EXPECT_NE(text->find("Visible paragraph text"), std::string::npos);
  // "scripts" is another element: only its tags go.
  EXPECT_NE(text->find("about scripts"), std::string::npos);
}

TEST(HtmlToText, ScriptOnlyPageGivesNothing) {
  EXPECT_FALSE(html_to_text("<html><script>console.log('lots of code here');</script></html>").has_value());
}

TEST(HtmlToText, ScriptSpanningLinesIsRemoved) {
  auto text =
      html_to_text("<p>before the code</p><script>\nline one\nline two\n</script><p>after the code</p>");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "before the code after the code");
}

TEST(HtmlToText, UnclosedScriptKeepsItsText) {
  auto text = html_to_text("<p>intro words</p><script>never closed text");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "intro wordsnever closed text");
}

TEST(HtmlToText, DecodesEscapedEntitiesTwice) {
  auto text = html_to_text("<p>&amp;lt;tag&amp;gt; shown literally</p>");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "<tag> shown literally");
}

}  // namespace
}  // namespace fenx
