// The bundle layout: building, manifest JSON, ranges, lookup and the file
// names an export writes.
#include <gtest/gtest.h>

#include <limits>

#include "vault/bundles.h"

namespace vandu {
namespace {

std::vector<Attachment> manifest_of(std::vector<std::pair<std::string, uint64_t>> entries) {
  std::vector<Attachment> manifest;
  for (auto& [id, size] : entries) manifest.push_back(Attachment{id, id + ".txt", std::nullopt, size});
  return manifest;
}

// The blob is the contents joined in input order: "hello" + "" + "1234567" gives 12 bytes, so the
// three entries span 0..5, 5..5 and 5..12. A name such as "dir/../seven" is stored as given; only
// export_file_name reduces it.
TEST(Bundle, BuildsBlobAndManifestInOrderAndReadsBack) {
  const Bundle bundle =
      build_bundle({{"a", "one.txt", "hello"}, {"b", "empty", ""}, {"c", "dir/../seven", "1234567"}});
  EXPECT_EQ(bundle.blob, "hello1234567");
  ASSERT_EQ(bundle.manifest.size(), 3u);
  EXPECT_EQ(manifest_json(bundle.manifest),
            R"([{"id":"a","name":"one.txt","size":5},{"id":"b","name":"empty","size":0},)"
            R"({"id":"c","name":"dir/../seven","size":7}])");
  EXPECT_EQ(parse_attachments(manifest_json(bundle.manifest)).size(), 3u);
  EXPECT_EQ(attachment_bytes(bundle.manifest, 0, bundle.blob), std::optional<std::string_view>("hello"));
  // A zero-size entry reads back as a present, empty view rather than nullopt.
  EXPECT_EQ(attachment_bytes(bundle.manifest, 1, bundle.blob), std::optional<std::string_view>(""));
  EXPECT_EQ(attachment_bytes(bundle.manifest, 2, bundle.blob), std::optional<std::string_view>("1234567"));
  EXPECT_EQ(manifest_json({}), "[]");
}

TEST(Bundle, ManifestIsUtf8WhateverTheNames) {
  // A name with a byte that is no UTF-8 is written with U+FFFD in its place.
  const Bundle bundle = build_bundle({{"a", "bad\xFFname", "x"}, {"b", "r\xC3\xA9sum\xC3", "yz"}});
  // The trailing "\xC3" starts a two-byte sequence with nothing after it, so only that one byte is
  // replaced. The valid two-byte sequence earlier in the same name is kept.
  EXPECT_EQ(manifest_json(bundle.manifest),
            "[{\"id\":\"a\",\"name\":\"bad\xEF\xBF\xBDname\",\"size\":1},"
            "{\"id\":\"b\",\"name\":\"r\xC3\xA9sum\xEF\xBF\xBD\",\"size\":2}]");
  const auto read_back = parse_attachments(manifest_json(bundle.manifest));
  ASSERT_EQ(read_back.size(), 2u);
  // Parsing returns the already replaced name, so a write and read round trip is stable.
  EXPECT_EQ(read_back[0].name, "bad\xEF\xBF\xBDname");
}

TEST(Bundle, RangesFollowTheFirstEntryOfAnIdAndCheckTheBlob) {
  const auto repeated = manifest_of({{"x", 2}, {"y", 3}, {"x", 4}});
  // The second "x" starts where the first one does.
  EXPECT_EQ(attachment_range(repeated, 2)->offset, 0u);
  EXPECT_EQ(attachment_range(repeated, 1)->offset, 2u);
  EXPECT_EQ(attachment_bytes(repeated, 2, "abcdefgh"), std::optional<std::string_view>("abcd"));

  const auto sized = manifest_of({{"a", 5}, {"b", 7}});
  // Entry "b" spans bytes 5..12, so a 12-byte blob is exactly enough.
  EXPECT_TRUE(attachment_bytes(sized, 1, std::string(12, 'z')));
  EXPECT_TRUE(attachment_bytes(sized, 1, std::string(40, 'z')));  // trailing bytes ignored
  // An 11-byte blob ends one byte short of 12, so "b" fails while "a" (0..5) still fits.
  EXPECT_FALSE(attachment_bytes(sized, 1, std::string(11, 'z')));
  EXPECT_TRUE(attachment_bytes(sized, 0, std::string(11, 'z')));

  const uint64_t max = std::numeric_limits<uint64_t>::max();
  const auto overflowing = manifest_of({{"a", max}, {"b", 2}});
  // "b" would start at max and end at max + 2, which wraps to 1 in 64 bits. The range is refused
  // instead of wrapping.
  EXPECT_FALSE(attachment_range(overflowing, 1));
  EXPECT_FALSE(attachment_bytes(overflowing, 1, "abc"));
  // Entry 0 has a range of 0..max, but a 3-byte blob cannot hold it.
  EXPECT_FALSE(attachment_bytes(overflowing, 0, "abc"));
}

TEST(Bundle, FindsByIdOrNameWhicheverComesFirst) {
  std::vector<Attachment> manifest = {{"id-1", "report", std::nullopt, 1},
                                      {"report", "other", std::nullopt, 1}};
  // "report" is both the name of entry 0 and the id of entry 1, so the first entry matching either
  // field wins. The lookup is case-sensitive.
  EXPECT_EQ(find_attachment(manifest, "report"), std::optional<std::size_t>(0));
  EXPECT_EQ(find_attachment(manifest, "other"), std::optional<std::size_t>(1));
  EXPECT_EQ(find_attachment(manifest, "Report"), std::nullopt);
}

TEST(Bundle, ExportNamesKeepOnlyAPlainFinalComponent) {
  // Only the last component is kept, with "/", "\" and a drive prefix all acting as separators.
  // Empty, "." and ".." results become "file". Refused characters, control bytes and trailing dots
  // and spaces each become "_". Exact device names get a leading "_" in any letter case and with
  // any extension, while longer lookalikes pass. Names are cut to 255 bytes: "a"×251 + ".pdf".
  // When the extension is itself long, the first 255 bytes are kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"notes.txt", "notes.txt"},
      {"../../x.txt", "x.txt"},
      {"..\\..\\win.ini", "win.ini"},
      {"C:\\Users\\me\\a.doc", "a.doc"},
      {"C:evil.txt", "evil.txt"},
      {"/etc/passwd", "passwd"},
      {"dir/sub/", "sub"},
      {"a/./", "a"},
      {"", "file"},
      {".", "file"},
      {"..", "file"},
      {"x/..", "file"},
      {"C:", "file"},
      {"\\\\?\\C:\\deep\\f.bin", "f.bin"},
      {"r\xC3\xA9sum\xC3\xA9.pdf", "r\xC3\xA9sum\xC3\xA9.pdf"},
      // Names that some system the folder goes to would refuse, read as a
      // device or stream, or shorten.
      {"version:2.txt", "version_2.txt"},
      {"a<b>c\"d|e?f*.txt", "a_b_c_d_e_f_.txt"},
      {"tab\there\x01.txt", "tab_here_.txt"},
      {"trailing. . .", "trailing_____"},
      {"CON", "_CON"},
      {"nul.txt", "_nul.txt"},
      {"Com1.tar.gz", "_Com1.tar.gz"},
      {"lpt9 .log", "_lpt9 .log"},
      {"CONOUT$", "_CONOUT$"},
      {"com\xC2\xB2.bin", "_com\xC2\xB2.bin"},
      {"console.txt", "console.txt"},
      {"com10.txt", "com10.txt"},
      {std::string(300, 'a') + ".pdf", std::string(251, 'a') + ".pdf"},
      {std::string(200, 'b') + "." + std::string(200, 'x'),
       std::string(200, 'b') + "." + std::string(54, 'x')},
  };
  // The stored name is printed on failure to identify the case.
  for (const auto& [stored, expected] : cases) EXPECT_EQ(export_file_name(stored), expected) << stored;
  // Cut at a character boundary: 100 three-byte characters fit as 83.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xE6\x97\xA5";
  // The part before ".txt" may take 251 bytes. 83 three-byte characters use 249 bytes, and an 84th
  // would need 252, so the cut stops on a character boundary.
  EXPECT_EQ(export_file_name(wide + ".txt"), wide.substr(0, 83 * 3) + ".txt");
  // The suffix and extension stay whole and the stem is trimmed to 255 − 5 − 4 = 246 bytes.
  EXPECT_EQ(fitted_file_name(std::string(300, 'a'), " (12)", ".txt"), std::string(246, 'a') + " (12).txt");
}

TEST(Bundle, AttachmentNamesComeFromTheSourcePath) {
  EXPECT_EQ(attachment_name_for("/home/me/report.pdf"), "report.pdf");
  EXPECT_EQ(attachment_name_for("rel/x"), "x");
  // A path with no final name component ("/" or "dir/..") falls back to "file".
  EXPECT_EQ(attachment_name_for("/"), "file");
  EXPECT_EQ(attachment_name_for("dir/.."), "file");
  // What `add` names a file typed with a trailing separator or "." step.
  EXPECT_EQ(attachment_name_for("notes/"), "notes");
  EXPECT_EQ(attachment_name_for("notes/./"), "notes");
  // source_file_name reports the same cases as nullopt, which attachment_name_for turns into
  // "file".
  EXPECT_EQ(source_file_name("/"), std::nullopt);
  EXPECT_EQ(source_file_name("a/.."), std::nullopt);
  EXPECT_EQ(source_file_name("a/b"), std::optional<std::string>("b"));
  // Invalid bytes are replaced here in the same way as in the manifest.
  EXPECT_EQ(attachment_name_for("bad\xFFname"), "bad\xEF\xBF\xBDname");
}

}  // namespace
}  // namespace vandu
