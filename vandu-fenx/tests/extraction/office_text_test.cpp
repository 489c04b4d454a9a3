/*
 * Tests office_text, which pulls the text out of zip-packaged Word, PowerPoint and Excel parts,
 * and the ZipReader beneath it. Each case builds an archive with the fixtures and checks the
 * result. The checks cover how runs, breaks and paragraphs become blanks and lines, which entries
 * count as text-bearing and in what order, and that any damaged entry empties the whole result.
 * They also cover the inflated-size bounds, the memory used while refusing zip bombs, and the cap
 * on the returned text.
 */
#include "extraction/office_text.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "../fixtures/document_fixtures.h"
#include "extraction/tidy_text.h"

namespace fenx {
namespace {

using fixtures::stored;

TEST(OfficeText, WordParagraphsBecomeLines) {
  // Each paragraph ends a line; the expected text has no trailing break, so the last line end does
  // not survive in the returned text.
  auto text = office_text(fixtures::docx({"First paragraph text", "Second paragraph text"}));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "First paragraph text\nSecond paragraph text");
}

// Word splits a paragraph into runs wherever formatting, spell checking or
// revision marks change, also inside a word or a token.
TEST(OfficeText, RunsOfOneParagraphJoinAndTabsAndBreaksAreBlanks) {
  // The tab stop inside w:pPr must add nothing, and the w:proofErr between the runs "Hel" and "lo"
  // must not split them, giving "Hello". The preserved leading blank of " world" supplies the only
  // space. w:tab, w:br (of any type) and w:cr each become one blank. Each table cell's paragraph
  // ends its own line.
  const std::string body =
      R"(<w:document><w:body>)"
      R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"
      R"(<w:r><w:t>Hel</w:t></w:r><w:proofErr w:type="spellStart"/><w:r><w:rPr><w:b/></w:rPr><w:t>lo</w:t></w:r>)"
      R"(<w:r><w:t xml:space="preserve"> world</w:t></w:r></w:p>)"
      R"(<w:p><w:r><w:t>Name</w:t><w:tab/><w:t>Value</w:t><w:br/><w:t>next</w:t>)"
      R"(<w:br w:type="page"/><w:t>page</w:t><w:cr/><w:t>end</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell one</w:t></w:r></w:p></w:tc>)"
      R"(<w:tc><w:p><w:r><w:t>cell two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(</w:body></w:document>)";
  // The archive holds only word/document.xml, so the entry name alone is enough for it to be read
  // as a Word document.
  auto text = office_text(fixtures::build_zip({stored("word/document.xml", body)}));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "Hello world\nName Value next page end\ncell one\ncell two");
}

TEST(OfficeText, SlideRunsJoinAndSharedStringRunsJoin) {
  // The runs "Quar" and "terly" join without a blank, and a:br becomes one blank before "results".
  std::string slide =
      "<p:sld><p:txBody><a:p><a:r><a:t>Quar</a:t></a:r><a:r><a:t>terly</a:t></a:r><a:br/>"
      "<a:r><a:t>results</a:t></a:r></a:p></p:txBody></p:sld>";
  auto text = office_text(fixtures::build_zip({stored("ppt/slides/slide1.xml", slide)}));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "Quarterly results");

  // Runs inside one si join ("Rech" + "nung"), while separate si entries are separated by a blank.
  std::string strings =
      "<sst><si><r><t>Rech</t></r><r><rPr><b/></rPr><t>nung</t></r></si><si><t>Kunde</t></si></sst>";
  text = office_text(fixtures::build_zip({stored("xl/sharedStrings.xml", strings)}));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "Rechnung Kunde");
}

TEST(OfficeText, SlidesComeInStoredOrder) {
  // slide10 is stored before slide2 and is read before it, so slides are not sorted by number.
  // Slides are separated by a blank line. The .rels entry and presentation.xml add no text.
  std::string bytes = fixtures::build_zip({
      stored("ppt/presentation.xml", "<p:presentation/>"),
      stored("ppt/slides/slide1.xml", fixtures::slide_xml("Alpha slide")),
      stored("ppt/slides/slide10.xml", fixtures::slide_xml("Tenth slide")),
      stored("ppt/slides/slide2.xml", fixtures::slide_xml("Beta slide")),
      stored("ppt/slides/_rels/slide1.xml.rels", "<Relationships>not text</Relationships>"),
  });
  auto text = office_text(bytes);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "Alpha slide\n\nTenth slide\n\nBeta slide");
}

TEST(OfficeText, SpreadsheetGivesOnlySharedStrings) {
  // The numeric cell value lives in the worksheet, not in sharedStrings.xml, so it must be absent
  // from the result.
  std::string bytes = fixtures::build_zip({
      stored("xl/workbook.xml", "<workbook/>"),
      stored("xl/worksheets/sheet1.xml", "<sheetData><row><c><v>123456</v></c></row></sheetData>"),
      stored("xl/sharedStrings.xml", "<sst><si><t>Invoice</t></si><si><t>Customer name</t></si></sst>"),
  });
  auto text = office_text(bytes);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "Invoice Customer name");
  EXPECT_EQ(text->find("123456"), std::string::npos);
}

TEST(OfficeText, ZstandardMemberIsRead) {
  // The member's data is zstd-compressed rather than stored.
  std::string bytes = fixtures::build_zip({fixtures::zstd_compressed(
      "word/document.xml", fixtures::docx_body({"Compressed with zstd", "Second line"}))});
  auto text = office_text(bytes);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "Compressed with zstd\nSecond line");
}

TEST(OfficeText, DamagedEntriesGiveNothing) {
  // Each case damages one thing: the CRC is flipped by one bit, half of the zstd data is cut off,
  // the method is set to an unsupported number, or the text holds a lone byte E9 that is not valid
  // UTF-8.
  auto body = fixtures::docx_body({"Perfectly fine paragraph text"});
  auto bad_crc = stored("word/document.xml", body);
  bad_crc.crc ^= 1;
  auto bad_zstd_crc = fixtures::zstd_compressed("word/document.xml", body);
  bad_zstd_crc.crc ^= 1;
  auto truncated_zstd = fixtures::zstd_compressed("word/document.xml", body);
  truncated_zstd.data.resize(truncated_zstd.data.size() / 2);
  auto unsupported = stored("word/document.xml", body);
  unsupported.method = 98;  // PPMd
  auto not_utf8 = stored("word/document.xml", "<w:p><w:t>caf\xE9 au lait</w:t></w:p>");
  const fixtures::ZipMember cases[] = {bad_crc, bad_zstd_crc, truncated_zstd, unsupported, not_utf8};
  for (const auto& member : cases) {
    // The method is printed only to tell the failing case apart.
    EXPECT_FALSE(office_text(fixtures::build_zip({member})).has_value()) << member.method;
  }
  // A damaged entry after a good one still spoils the whole document.
  EXPECT_FALSE(office_text(fixtures::build_zip(
                               {stored("ppt/slides/slide1.xml", fixtures::slide_xml("Good slide text")),
                                [&] {
                                  // The second slide carries a flipped CRC after a first slide
                                  // that is intact.
                                  auto m = stored("ppt/slides/slide2.xml", body);
                                  m.crc ^= 1;
                                  return m;
                                }()}))
                   .has_value());
  // The input starts with a local-header signature but holds no archive structure.
  EXPECT_FALSE(office_text("PK\3\4 not really an archive").has_value());
}

TEST(OfficeText, NoTextBearingEntriesGiveNothing) {
  // readme.txt is not a text-bearing entry, so its words are not read and the result is empty.
  EXPECT_FALSE(
      office_text(fixtures::build_zip({stored("readme.txt", "plenty of plain words here")})).has_value());
}

// ru_maxrss is the process's peak resident size (KiB on Linux). Because it is a high-water mark,
// the difference between two readings measures how far the peak grew in between.
long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// An entry that inflates far past the bound must be refused without holding it.
TEST(OfficeText, ZipBombIsRefusedWithBoundedMemory) {
  // Every case inflates to at least twice the per-entry bound, while the peak may grow by no more
  // than 160 MiB.
  constexpr uint64_t kInflated = 4 * kMaxZipEntryBytes;
  constexpr long kMemoryBudgetKiB = 160 * 1024;
  const long before = peak_rss_kib();
  // honest records the true inflated size. lying records only 1000 bytes for the same data, so
  // refusal must not depend on the size the entry claims.
  std::string honest = fixtures::build_zip({fixtures::zstd_zeros("word/document.xml", kInflated, kInflated)});
  std::string lying = fixtures::build_zip({fixtures::zstd_zeros("word/document.xml", kInflated, 1000)});
  // Deflate cannot shrink zeros past about 1:1000; twice the bound is enough
  // and quick to make.
  std::string deflated = fixtures::deflated_zeros_docx(2 * kMaxZipEntryBytes);
  // This is the same deflated archive with its recorded size rewritten to 1000.
  std::string deflated_lying = fixtures::with_recorded_size(deflated, 1000);
  // The compressed inputs stay under 1 MiB, so any large growth in peak memory would come from
  // inflating them.
  ASSERT_LT(deflated.size(), 1u << 20);
  EXPECT_LT(honest.size(), 1u << 20);
  EXPECT_FALSE(office_text(honest).has_value());
  EXPECT_FALSE(office_text(lying).has_value());
  EXPECT_FALSE(office_text(deflated).has_value());
  EXPECT_FALSE(office_text(deflated_lying).has_value());
  // The check covers all four refusals together.
  EXPECT_LT(peak_rss_kib() - before, kMemoryBudgetKiB);
}

// This is a slide paragraph with one run whose text element is empty.
constexpr std::string_view kEmptyParagraph = "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t></a:t></a:r></a:p>";

// Builds a slide of repeated empty paragraphs between the slide's opening and closing tags, sized
// by size, so that it inflates large but carries no text.
fixtures::RepeatedMember empty_slide(int number, uint64_t size) {
  return {"ppt/slides/slide" + std::to_string(number) + ".xml", "<p:sld><p:txBody>",
          std::string(kEmptyParagraph), size, "</p:txBody></p:sld>"};
}

// With size 0 the repeated "x" adds nothing, and the slide is just slide_xml(text).
fixtures::RepeatedMember text_slide(int number, const std::string& text) {
  return {"ppt/slides/slide" + std::to_string(number) + ".xml", "", "x", 0, fixtures::slide_xml(text)};
}

// Slides of nothing but empty elements, inflating far past the document's
// bound: nothing to read, and reading stops at the bound.
TEST(OfficeText, MarkupOnlyPresentationGivesNothing) {
  std::vector<fixtures::RepeatedMember> members = {{"ppt/presentation.xml", "", "x", 0, "<p:presentation/>"}};
  // Three slides of 40 MiB each deflate into an archive under 2 MiB.
  for (int i = 1; i <= 3; ++i) members.push_back(empty_slide(i, 40u << 20));
  const std::string bomb = fixtures::deflated_zip(members);
  EXPECT_LT(bomb.size(), 2u << 20);
  EXPECT_FALSE(office_text(bomb).has_value());
}

// The bound counts the inflated bytes of all text-bearing parts together:
// text behind it is not read, text before it is.
TEST(OfficeText, PartsPastTheDocumentBoundAreNotRead) {
  const std::string words = "Quarterly results after the markup";
  // The empty first slide alone passes the document bound by 1000 bytes, so slide 2's words are
  // never reached and the result is empty.
  const std::string late =
      fixtures::deflated_zip({empty_slide(1, kMaxDocumentInflatedBytes + 1000), text_slide(2, words)});
  EXPECT_FALSE(office_text(late).has_value());
  // An 8 MiB empty slide leaves room under the bound, so slide 2 is read and the result is exactly
  // its words.
  const std::string early = fixtures::deflated_zip({empty_slide(1, 8u << 20), text_slide(2, words)});
  EXPECT_EQ(office_text(early).value_or(""), words);
}

// One paragraph longer than the cap is cut inside, at a character boundary.
TEST(OfficeText, OneLongParagraphIsCapped) {
  std::string paragraph;
  // The repeated sentence holds a two-byte character, so a cut at an arbitrary byte could split
  // it.
  while (paragraph.size() < 1'100'000)
    paragraph +=
        "Ein Absatz \xC3\xBC"
        "ber alles ";
  auto text = office_text(fixtures::docx({paragraph}));
  ASSERT_TRUE(text.has_value());
  // The result lies between the cap and the limit and is a prefix of the paragraph, so the cut
  // keeps whole characters.
  EXPECT_LE(text->size(), kExtractedTextLimit);
  EXPECT_GT(text->size(), kExtractedTextCap);
  EXPECT_TRUE(paragraph.starts_with(*text));
}

// A part whose recorded size is large is read as far as its text is needed.
TEST(OfficeText, LargePartGivesTheTextAtItsStart) {
  // After one paragraph of words, empty w:p elements fill the part up to its 100 MiB size; they
  // add nothing to the text.
  const std::string bytes = fixtures::deflated_zip(
      {{"word/document.xml", "<w:document><w:body><w:p><w:r><w:t>Opening paragraph words</w:t></w:r></w:p>",
        "<w:p/>", 100u << 20, "</w:body></w:document>"}});
  EXPECT_EQ(office_text(bytes).value_or(""), "Opening paragraph words");
}

// The second argument of read is a byte limit. An entry of exactly 4096 bytes passes a limit of
// 4096 and fails 4095, both stored and zstd-compressed. entry_names keeps archive order, and a
// missing name gives nothing.
TEST(ZipReader, EntryAtTheBoundIsReadAndOneByteMoreIsNot) {
  std::string content(4096, 'a');
  std::string bytes =
      fixtures::build_zip({stored("a.txt", content), fixtures::zstd_compressed("b.txt", content)});
  auto zip = ZipReader::open(bytes);
  ASSERT_TRUE(zip.has_value());
  EXPECT_EQ(zip->entry_names(), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(zip->read("a.txt", 4096).value_or(""), content);
  EXPECT_EQ(zip->read("b.txt", 4096).value_or(""), content);
  EXPECT_FALSE(zip->read("a.txt", 4095).has_value());
  EXPECT_FALSE(zip->read("b.txt", 4095).has_value());
  EXPECT_FALSE(zip->read("missing.txt").has_value());
}

}  // namespace
}  // namespace fenx
