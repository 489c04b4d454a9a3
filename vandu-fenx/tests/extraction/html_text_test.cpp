/*
 * Checks html_to_text, which turns a page into the text it shows. Script, style, template,
 * noscript, iframe fallback and comment content is dropped whatever its case or shape. Entities
 * are decoded once, block elements and line breaks start new lines, inline elements join and table
 * cells are separated by spaces. A page with no visible text gives no value, a very long one-line
 * page is cut near the extraction cap, and deep nesting still yields the page's opening text.
 */
#include "extraction/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extraction/tidy_text.h"

namespace fenx {
namespace {

// Element names match case-insensitively, so SCRIPT is removed, but only exactly: scripts is an
// ordinary element.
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

// Once the script is gone nothing visible is left, so no value is returned.
TEST(HtmlToText, ScriptOnlyPageGivesNothing) {
  EXPECT_FALSE(html_to_text("<html><script>console.log('lots of code here');</script></html>").has_value());
}

// What the page shows, as an HTML5 parser reads it: only text nodes outside
// scripts, styles, templates, fallbacks and comments, however the markup
// is written.
TEST(HtmlToText, OnlyPageTextComesOut) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"end tag with a blank", "<p>before words</p><script>var secret = 1;</script ><p>after words</p>",
       "before words\nafter words"},
      {"end tag with a line break", "<p>before words</p><script>code()</script\n><p>after words</p>",
       "before words\nafter words"},
      {"end tag with attributes", "<p>before words</p><script>x()</script foo=\"bar\"><p>after words</p>",
       "before words\nafter words"},
      {"unclosed script", "<p>intro words</p><script>never closed text", "intro words"},
      {"script holding a closing tag in a string",
       "<p>lead words</p><script>s = '</scr' + 'ipt>'; t</script>tail", "lead words\ntail"},
      {"script in an escaped comment",
       "<p>lead words</p><script><!-- <script> </script> still code --></script>tail", "lead words\ntail"},
      {"style", "<style>p > a { color: red }</style><p>styled words</p>", "styled words"},
      {"template", "<p>shown words</p><template><p>inert template text</p></template>", "shown words"},
      {"noscript", "<p>shown words</p><noscript>enable scripts please</noscript>", "shown words"},
      {"comment holding >", "<p>one two</p><!-- a > b --><p>three four</p>", "one two\nthree four"},
      {"comment holding tags", "<p>one two</p><!-- <p>old text</p> --><p>three four</p>",
       "one two\nthree four"},
      {"attribute holding >", "<p title=\"a > b\" data-x='<i>'>plain words here</p>", "plain words here"},
      {"entities decoded once", "<p>&lt;tag&gt; &amp;lt; &copy; &eacute;t&eacute; &#x1F600;</p>",
       "<tag> &lt; \xC2\xA9 \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
      {"less-than in text", "<p>if a < b and c > d then</p>", "if a < b and c > d then"},
      {"blocks stand on their own lines",
       "<h1>Title here</h1><div>first block</div><ul><li>item one</li><li>item two</li></ul>",
       "Title here\nfirst block\nitem one\nitem two"},
      {"inline elements join", "<p>tok<b>en</b>_<i>value</i> stays whole</p>", "token_value stays whole"},
      {"line breaks", "<p>line one<br>line two<br/>line three</p>", "line one\nline two\nline three"},
      {"table cells", "<table><tr><td>name</td><td>value</td></tr><tr><th>k1</th><td>v1</td></tr></table>",
       "name value\nk1 v1"},
      {"preformatted text keeps its lines", "<pre>  indented\n    more\n</pre><p>after words</p>",
       "indented\n    more\nafter words"},
      {"title is text", "<html><head><title>Page title words</title></head><body>body</body></html>",
       "Page title words\nbody"},
      {"non-Latin scripts", "<p>Привет мир</p><p>你好世界</p><p>مرحبا بالعالم</p>",
       "Привет мир\n你好世界\nمرحبا بالعالم"},
      {"svg script and style",
       "<svg><style>.a{}</style><script>evil()</script><text>label words</text></svg>", "label words"},
      {"iframe fallback", "<p>main words</p><iframe>no frames text</iframe>", "main words"},
  };
  // Every case must give a value, and its text must match exactly.
  for (const Case& c : cases) {
    auto text = html_to_text(c.html);
    ASSERT_TRUE(text.has_value()) << c.name;
    EXPECT_EQ(*text, c.text) << c.name;
  }
}

// A script of any length is dropped whole, also one that never ends.
TEST(HtmlToText, LongScriptsNeverReachTheText) {
  // Eleven million bytes of script body, dropped both when closed and when the page ends inside
  // it.
  const std::string code(11'000'000, 'x');
  auto closed = html_to_text("<p>page words</p><script>" + code + "</script><p>more words</p>");
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(closed->find("xxxx"), std::string::npos);
  EXPECT_NE(closed->find("page words"), std::string::npos);
  auto unclosed = html_to_text("<p>page words</p><script>" + code);
  ASSERT_TRUE(unclosed.has_value());
  EXPECT_EQ(*unclosed, "page words");
}

// A page written on one line is capped like any text: cut inside the line.
TEST(HtmlToText, LongPageWithoutLineBreaksIsCapped) {
  // All on one line, so the cut has to fall inside the line.
  std::string html = "<html><body>";
  while (html.size() < 8'000'000) html += "<span>some words of page text</span> ";
  auto text = html_to_text(html);
  ASSERT_TRUE(text.has_value());
  // The result lands above kExtractedTextCap but within kExtractedTextLimit.
  EXPECT_LE(text->size(), kExtractedTextLimit);
  EXPECT_GT(text->size(), kExtractedTextCap);
  // No tag character survives the cut.
  EXPECT_EQ(text->find('<'), std::string::npos);
}

// Crafted nesting makes an HTML5 tree builder slow down with depth; the parse
// stays bounded and the page still gives the text of its start.
TEST(HtmlToText, DeeplyNestedPagesStayBounded) {
  // Each unit repeated 100,000 times opens that many nested elements of a different kind.
  const std::vector<std::string> units = {"<div>", "<b id=1>x", "<font id=2><p>x", "<ul><li>",
                                          "<table><tr><td>"};
  for (const std::string& unit : units) {
    std::string html = "<html><body><p>opening words here</p>";
    for (int i = 0; i < 100'000; ++i) html += unit;
    auto text = html_to_text(html);
    ASSERT_TRUE(text.has_value()) << unit;
    // The text before the nesting must still come out.
    EXPECT_NE(text->find("opening words here"), std::string::npos) << unit;
  }
}

}  // namespace
}  // namespace fenx
