/*
 * Tests XmlTextReader, which takes an office part in pieces through feed and finishes it with
 * end_part. Both return false on bytes that are not UTF-8, and text() returns what has gathered.
 * One case table is checked fed whole and fed in small pieces, so a split anywhere must not change
 * the text.
 */
#include "extraction/xml_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenx {
namespace {

// The text of one part read in pieces of `piece` bytes (0: whole).
std::string text_of(const std::string& xml, size_t piece = 0) {
  XmlTextReader reader;
  // A piece of size + 1 makes one feed of the whole part; an empty part gets no feed at all.
  if (piece == 0) piece = xml.size() + 1;
  for (size_t at = 0; at < xml.size(); at += piece)
    EXPECT_TRUE(reader.feed(std::string_view(xml).substr(at, piece)));
  // end_part must succeed and adds the line break that ends the part, as every expected text
  // shows.
  EXPECT_TRUE(reader.end_part());
  return reader.text();
}

// One part, the name shown on failure, and its expected text.
struct Case {
  const char* name;
  std::string xml;
  // With the line break that ends the part (after a paragraph's end, that
  // makes one blank line, which tidying drops).
  std::string text;
};

const std::vector<Case>& cases() {
  // The table is built once and shared by both tests.
  static const std::vector<Case> kCases = {
      {"runs join, paragraphs end lines",
       "<w:p><w:r><w:t>Hel</w:t></w:r><w:r><w:t>lo</w:t></w:r></w:p><w:p><w:t>x</w:t></w:p>", "Hello\nx\n\n"},
      {"tab, break and carriage return elements are blanks",
       "<w:t>a</w:t><w:tab/><w:t>b</w:t><w:br w:type=\"page\"/>c<w:cr/>d", "a b c d\n"},
      {"a tab stop is no tab", "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>x", "x\n"},
      {"slide breaks and shared strings", "<a:p>one<a:br/>two</a:p><si><t>three</t></si><si><t>four</t></si>",
       "one two\nthree four\n"},
      {"entities are decoded once", "&amp;lt; &lt;b&gt; &quot;q&quot; &apos;a&apos; &amp;amp;",
       "&lt; <b> \"q\" 'a' &amp;\n"},
      {"character references", "&#65;&#x42;&#X43; &#x1F600; &#233;", "ABC \xF0\x9F\x98\x80 \xC3\xA9\n"},
      {"bad references stay or become U+FFFD", "&#0; &#xD800; &#x110000; &bogus; & alone &unterminated",
       "\xEF\xBF\xBD \xEF\xBF\xBD &#x110000; &bogus; & alone &unterminated\n"},
      {"a greater-than sign in text is text", "a > b", "a > b\n"},
      {"attribute values may hold > and quotes", "<w:t a=\"x>y\" b='1\">2'>kept</w:t>", "kept\n"},
      {"comments and processing instructions hold no text",
       "<?xml version=\"1.0\"?><!-- a > b <w:t>hidden</w:t> --->shown<!---->", "shown\n"},
      {"CDATA is text, markup inside it too", "<![CDATA[a <b> & ]] ]]]>c", "a <b> & ]] ]c\n"},
      {"blank runs collapse and line ends are trimmed",
       "\n\n  <w:p></w:p><w:p></w:p><w:p>first   </w:p><w:p> </w:p><w:p></w:p><w:p>second</w:p>",
       "first\n\nsecond\n\n"},
      {"non-ASCII text passes unchanged", "<w:t>Zürich 東京 Ελλάδα</w:t>", "Zürich 東京 Ελλάδα\n"},
  };
  return kCases;
}

TEST(XmlTextReader, ReadsTheTextOfOfficeMarkup) {
  for (const Case& c : cases()) EXPECT_EQ(text_of(c.xml), c.text) << c.name;
}

// A piece may end anywhere: inside a tag, an entity, a comment's end, a
// character. Every split gives the same text.
TEST(XmlTextReader, PieceBoundariesChangeNothing) {
  for (const Case& c : cases()) {
    // Piece sizes of 1, 2, 3, 5 and 7 bytes cut tags, entities, comment ends and multi-byte
    // characters at many points.
    for (size_t piece : {1u, 2u, 3u, 5u, 7u})
      EXPECT_EQ(text_of(c.xml, piece), c.text) << c.name << " / " << piece;
  }
}

TEST(XmlTextReader, BytesThatAreNotUtf8AreRefused) {
  XmlTextReader bad;
  // A lone E9 can start no valid UTF-8 sequence, so feed refuses at once.
  EXPECT_FALSE(bad.feed("<w:t>caf\xE9</w:t>"));
  XmlTextReader cut;
  // A trailing C3 may still be completed by the next piece, so feed accepts it and only end_part
  // fails.
  EXPECT_TRUE(cut.feed("<w:t>caf\xC3"));
  EXPECT_FALSE(cut.end_part());
  XmlTextReader split;
  EXPECT_TRUE(split.feed("<w:t>caf\xC3"));
  // The next piece completes the character, and the part reads normally.
  EXPECT_TRUE(split.feed("\xA9</w:t>"));
  EXPECT_TRUE(split.end_part());
  EXPECT_EQ(split.text(), "caf\xC3\xA9\n");
}

// Empty elements, however many, add nothing to the text.
TEST(XmlTextReader, MarkupWithoutTextGrowsNothing) {
  XmlTextReader reader;
  std::string empty;
  for (int i = 0; i < 10000; ++i) empty += "<a:p><a:r><a:t></a:t></a:r></a:p><a:p/>";
  // This feeds 200,000 empty paragraphs in twenty rounds; none adds text or a blank line.
  for (int round = 0; round < 20; ++round) ASSERT_TRUE(reader.feed(empty));
  EXPECT_TRUE(reader.end_part());
  EXPECT_EQ(reader.text(), "");
}

}  // namespace
}  // namespace fenx
