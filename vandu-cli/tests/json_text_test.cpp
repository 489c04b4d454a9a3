// The JSON texts that bulk commands write without the JSON library must be
// the library's own compact dump, byte for byte: the audit log, the queued
// pushes and the tag lists are read by the app and by later runs, which
// compare texts (the staged audit is looked for in the log as it stands).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/audit_log.h"
#include "commands/batch_checks.h"
#include "util/json_text.h"

namespace vandu {
namespace {

std::string library_dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Every ASCII byte alone, and characters of several scripts, format and
// separator characters, marks and emoji beside the bytes JSON escapes.
std::vector<std::string> valid_texts() {
  std::vector<std::string> texts;
  for (int byte = 0; byte < 0x80; ++byte) texts.emplace_back(1, static_cast<char>(byte));
  const char* more[] = {
      "",
      "plain",
      "a\"b\\c/d",
      "tab\there\nline\r\nfeed\f\b",
      "\x7f del",
      "\xC2\x80\xC2\x9F\xC3\xBF",                                      // C1 controls and ÿ
      "\xE2\x80\xA8\xE2\x80\xA9",                                      // line and paragraph separators
      "\xEF\xBB\xBF\xE2\x80\x8B\xE2\x80\xAE",                          // BOM, zero-width space, RLO
      "\xE3\x82\xBF\xE3\x83\xAF\xE3\x83\xBC",                          // タワー
      "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2",              // ภาษา
      "e\xCC\x81 caf\xC3\xA9",                                         // decomposed and composed marks
      "\xF0\x9F\x8E\x89\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",  // 🎉 👩‍💻
      "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",  // the last characters of the BMP and of Unicode
      "\x1b]52;c;aGk=\x07",            // a terminal escape
  };
  texts.emplace_back(std::string("nul\0inside", 10));
  for (const char* text : more) texts.emplace_back(text);
  return texts;
}

TEST(JsonText, WritesValidTextAsTheLibraryDoes) {
  const std::vector<std::string> texts = valid_texts();
  for (const std::string& text : texts) {
    std::string out = "x";
    ASSERT_TRUE(append_json_string(out, text)) << text;
    EXPECT_EQ(out, "x" + library_dump(text)) << text;
  }
  std::string array;
  ASSERT_TRUE(append_json_string_array(array, texts));
  EXPECT_EQ(array, library_dump(texts));
  std::string empty;
  ASSERT_TRUE(append_json_string_array(empty, {}));
  EXPECT_EQ(empty, "[]");
}

TEST(JsonText, RefusesTextThatIsNoUtf8AndLeavesTheOutputAlone) {
  const char* invalid[] = {
      "\x80",              // a lone continuation byte
      "a\xC0\x80",         // an overlong NUL
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xE2\x82",          // cut short
      "ok \xFF",           // a byte UTF-8 never uses
      "\xF0\x9F\x8E",      // an emoji cut short
  };
  for (const char* text : invalid) {
    std::string out = "[1,";
    EXPECT_FALSE(append_json_string(out, text)) << text;
    EXPECT_EQ(out, "[1,");
    std::string array = "prefix";
    EXPECT_FALSE(append_json_string_array(array, {"fine", text}));
    EXPECT_EQ(array, "prefix");
  }
}

TEST(JsonText, AuditLinesAreTheLibrarysCompactObject) {
  struct Case {
    std::string details;
    bool dry_run;
    std::string op;
    std::string uid;
  };
  const Case cases[] = {
      {"{}", false, "rm", "0190abcd-0000-7000-8000-000000000001"},
      {audit_details({{"tags", {"b\"", "a\\", "\xE2\x80\xAE"}}, {"bytes", 3}}), true, "tag", "u\n1"},
      {audit_details({{"changed", 2}, {"uids", {"x", "y"}}}), false, "tag-rm", "#\xE3\x82\xBF\tops"},
      // Details that are no JSON object read as none.
      {"not json", false, "edit", "u"},
      {"[1,2]", false, "edit", "u"},
      // Text that is no UTF-8 is mended as the library mends it.
      {"{}", false, "tag-rm", "bad \xFF tag"},
  };
  for (const Case& c : cases) {
    const AuditRecord record{c.details, c.dry_run, c.op, "2025-06-01T09:30:12.345+00:00", c.uid};
    nlohmann::json details = nlohmann::json::parse(c.details, nullptr, false);
    if (!details.is_object()) details = nlohmann::json::object();
    const nlohmann::json expected = {
        {"details", details}, {"dry_run", c.dry_run}, {"op", c.op}, {"ts", record.ts}, {"uid", c.uid}};
    EXPECT_EQ(audit_line(record), library_dump(expected) + "\n") << c.uid;
  }
}

TEST(JsonText, BatchChecksAreTheLibrarysCompactObject) {
  struct Case {
    BatchEffect effect;
    std::string effect_name;
    std::vector<std::string> uids;
    std::string tag;
  };
  const Case cases[] = {
      {BatchEffect::Added, "added", {"a", "b"}, ""},
      {BatchEffect::Removed, "removed", {}, ""},
      {BatchEffect::Untagged, "untagged", {"u1", "u\"2"}, "o\\ps \xF0\x9F\x8E\x89"},
      {BatchEffect::Untagged, "untagged", {"u1"}, "bad \xC0"},
      {BatchEffect::Removed, "removed", {"bad \xED\xA0\x80"}, ""},
  };
  for (const Case& c : cases) {
    nlohmann::json expected{{"uids", c.uids}, {"effect", c.effect_name}};
    if (c.effect == BatchEffect::Untagged) expected["tag"] = c.tag;
    EXPECT_EQ(batch_check(c.effect, c.uids, c.tag), library_dump(expected)) << c.effect_name;
  }
}

}  // namespace
}  // namespace vandu
