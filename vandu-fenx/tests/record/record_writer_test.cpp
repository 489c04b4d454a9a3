/*
 * Tests the JSON writer for classification records in compact and pretty form. minimal_record and
 * full_record build the fixtures, and the tests compare whole texts, so member order, number
 * format and escaping are fixed. The expected texts show optional members that are not set (mime,
 * label_tags, extracted_text, caption, each embedding) left out, while lists and maps always
 * appear, empty ones as [] and {}. The last test checks that the pretty form is the compact form
 * plus layout blanks outside strings.
 */
#include "record/record_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using fenx::ClassificationRecord;
using fenx::Stage;

ClassificationRecord minimal_record() {
  ClassificationRecord r;
  r.item_id = "blake3:00";
  r.category.primary = "unsorted";
  r.category.needs_review = true;
  // The provenance entry is given as signal, score and stage, while the JSON writes stage first.
  r.provenance.push_back({"no_votes", 0.0f, Stage::c_fusion});
  r.timing_ms.stage_a = 3;
  r.timing_ms.total = 7;
  r.created_at = "2026-01-02T03:04:05Z";
  return r;
}

TEST(RecordWriter, MinimalRecordCompactLeavesOutAbsentMembers) {
  // The zero timings are left out, so only stage_a and total appear. Zero floats are written as
  // 0.0, keeping a decimal point. An empty preview still appears as "".
  EXPECT_EQ(fenx::write_record_compact(minimal_record()),
            "{\"item_id\":\"blake3:00\",\"schema_version\":\"fenx/0.1\",\"source_kind\":\"string\","
            "\"category\":{\"primary\":\"unsorted\",\"scores\":{},\"confidence\":0.0,\"needs_review\":true},"
            "\"labels\":[],\"vandu_tags\":[],\"preview\":\"\",\"entities\":[],\"embeddings\":{},"
            "\"provenance\":[{\"stage\":\"C-fusion\",\"signal\":\"no_votes\",\"score\":0.0}],"
            "\"model_versions\":{},\"timing_ms\":{\"stage_a\":3,\"total\":7},"
            "\"created_at\":\"2026-01-02T03:04:05Z\"}");
}

TEST(RecordWriter, MinimalRecordPretty) {
  // The pretty form indents by two spaces, puts ": " after each key and ends at the closing brace
  // with no newline.
  EXPECT_EQ(fenx::write_record_pretty(minimal_record()),
            "{\n"
            "  \"item_id\": \"blake3:00\",\n"
            "  \"schema_version\": \"fenx/0.1\",\n"
            "  \"source_kind\": \"string\",\n"
            "  \"category\": {\n"
            "    \"primary\": \"unsorted\",\n"
            "    \"scores\": {},\n"
            "    \"confidence\": 0.0,\n"
            "    \"needs_review\": true\n"
            "  },\n"
            "  \"labels\": [],\n"
            "  \"vandu_tags\": [],\n"
            "  \"preview\": \"\",\n"
            "  \"entities\": [],\n"
            "  \"embeddings\": {},\n"
            "  \"provenance\": [\n"
            "    {\n"
            "      \"stage\": \"C-fusion\",\n"
            "      \"signal\": \"no_votes\",\n"
            "      \"score\": 0.0\n"
            "    }\n"
            "  ],\n"
            "  \"model_versions\": {},\n"
            "  \"timing_ms\": {\n"
            "    \"stage_a\": 3,\n"
            "    \"total\": 7\n"
            "  },\n"
            "  \"created_at\": \"2026-01-02T03:04:05Z\"\n"
            "}");
}

ClassificationRecord full_record() {
  ClassificationRecord r = minimal_record();
  r.source_kind = fenx::SourceKind::image;
  r.mime = "image/png";
  // The scores are given as url, then photo; the output sorts them by key.
  r.category = {"photo", {{"url", 0.5f}, {"photo", 1.0f}}, 0.95f, false};
  r.labels = {"pii_present"};
  r.vandu_tags = {"photo", "people"};
  r.label_tags = {"beach"};
  r.extracted_text = "tab\there \"q\" \xc3\xa9";
  r.caption = "A beach";
  r.preview = "p";
  // The entity is built from a type, a masked value and two offsets; the JSON writes the offsets
  // as "span" before "value_masked".
  r.entities.push_back({"EMAIL", "a\xe2\x80\xa2\xe2\x80\xa2@x.com", 4, 12});
  fenx::Embedding image;
  image.model = "img-model";
  image.ref = "vec:ab";
  // NaN has no JSON number, so it is written as null. The empty inner chunk shows that an empty
  // list is written as [].
  image.vector = std::vector<float>{0.5f, std::nanf("")};
  image.chunks = std::vector<std::vector<float>>{{1.0f}, {}};
  image.dim = 2;
  r.embeddings.image = image;
  fenx::Embedding text;
  text.model = "txt-model";
  text.ref = "vec:cd";
  // The text embedding stores no vector, so only model, dim and ref are written; the dim is
  // written as given and is not checked against any vector.
  text.dim = 256;
  r.embeddings.text = text;
  // Given as ocr, emb, label; written sorted by key as emb, label, ocr.
  r.model_versions = {{"ocr", "o1"}, {"emb", "e1"}, {"label", "l1"}};
  // The six values give stage_a 1, extract 2, stage_b 4, enrichment 5 and total 12; the zero third
  // value leaves its member out of the output.
  r.timing_ms = {1, 2, 0, 4, 5, 12};
  return r;
}

TEST(RecordWriter, FullRecordCompactKeepsTheMemberOrder) {
  // 0.95f prints as 0.95, not with the longer digits of the float widened to a double. In strings,
  // the tab becomes \t and the quotes become \", while bytes above 0x7F are copied unescaped.
  EXPECT_EQ(fenx::write_record_compact(full_record()),
            "{\"item_id\":\"blake3:00\",\"schema_version\":\"fenx/0.1\",\"source_kind\":\"image\","
            "\"mime\":\"image/png\","
            "\"category\":{\"primary\":\"photo\",\"scores\":{\"photo\":1.0,\"url\":0.5},\"confidence\":0.95,"
            "\"needs_review\":false},"
            "\"labels\":[\"pii_present\"],\"vandu_tags\":[\"photo\",\"people\"],\"label_tags\":[\"beach\"],"
            "\"extracted_text\":\"tab\\there \\\"q\\\" \xc3\xa9\",\"caption\":\"A beach\",\"preview\":\"p\","
            "\"entities\":[{\"type\":\"EMAIL\",\"span\":[4,12],\"value_masked\":\"a\xe2\x80\xa2\xe2\x80\xa2@"
            "x.com\"}],"
            "\"embeddings\":{\"text\":{\"model\":\"txt-model\",\"dim\":256,\"ref\":\"vec:cd\"},"
            "\"image\":{\"model\":\"img-model\",\"dim\":2,\"ref\":\"vec:ab\",\"vector\":[0.5,null],"
            "\"chunks\":[[1.0],[]]}},"
            "\"provenance\":[{\"stage\":\"C-fusion\",\"signal\":\"no_votes\",\"score\":0.0}],"
            "\"model_versions\":{\"emb\":\"e1\",\"label\":\"l1\",\"ocr\":\"o1\"},"
            "\"timing_ms\":{\"stage_a\":1,\"extract\":2,\"stage_b\":4,\"enrichment\":5,\"total\":12},"
            "\"created_at\":\"2026-01-02T03:04:05Z\"}");
}

TEST(RecordWriter, PrettyEntitySpanAndVectorsTakeOneLinePerNumber) {
  const std::string pretty = fenx::write_record_pretty(full_record());
  // In the pretty form each array puts one number per line, spans included.
  EXPECT_NE(pretty.find("    {\n"
                        "      \"type\": \"EMAIL\",\n"
                        "      \"span\": [\n"
                        "        4,\n"
                        "        12\n"
                        "      ],\n"
                        "      \"value_masked\": \"a\xe2\x80\xa2\xe2\x80\xa2@x.com\"\n"
                        "    }\n"),
            std::string::npos)
      << pretty;
  // An empty inner array stays [] on one line rather than being opened across lines.
  EXPECT_NE(pretty.find("      \"vector\": [\n"
                        "        0.5,\n"
                        "        null\n"
                        "      ],\n"
                        "      \"chunks\": [\n"
                        "        [\n"
                        "          1.0\n"
                        "        ],\n"
                        "        []\n"
                        "      ]\n"),
            std::string::npos)
      << pretty;
  EXPECT_NE(pretty.find("  \"model_versions\": {\n"
                        "    \"emb\": \"e1\",\n"
                        "    \"label\": \"l1\",\n"
                        "    \"ocr\": \"o1\"\n"
                        "  },\n"),
            std::string::npos);
  // No raw tab anywhere: the tab in extracted_text must appear escaped, and the layout uses only
  // spaces.
  EXPECT_EQ(pretty.find('\t'), std::string::npos);
  EXPECT_EQ(pretty.back(), '}');
}

TEST(RecordWriter, CompactAndPrettyCarryTheSameTokens) {
  // Removing the layout blanks of the pretty form outside strings must give
  // the compact form exactly.
  const std::string pretty = fenx::write_record_pretty(full_record());
  // Drops spaces and newlines outside strings and copies strings whole, tracking whether the scan
  // is inside a string.
  std::string squeezed;
  bool in_string = false;
  for (size_t i = 0; i < pretty.size(); ++i) {
    const char c = pretty[i];
    if (in_string) {
      squeezed.push_back(c);
      if (c == '\\') {
        // The backslash and the character after it are copied together, so an escaped quote does
        // not end the string.
        squeezed.push_back(pretty[++i]);
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      squeezed.push_back(c);
    } else if (c != ' ' && c != '\n') {
      squeezed.push_back(c);
    }
  }
  // Equal only if both forms carry the same members, values and order.
  EXPECT_EQ(squeezed, fenx::write_record_compact(full_record()));
}

}  // namespace
