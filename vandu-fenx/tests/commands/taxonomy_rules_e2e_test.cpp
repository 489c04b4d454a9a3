// `fenx taxonomy` and `fenx rules` run as a user would, checked line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fenx_home.h"
#include "stage_a/user_rules.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::FenxHome;
using testsupport::ProgramResult;

// Runs `taxonomy` and `rules` in a private home and compares their text output exactly.
// kBuiltinTable is the whole table printed when there is no user taxonomy, or when the user file
// is invalid. The taxonomy tests cover that table, the fallback with its warning, and a user file
// whose long fields overflow the columns. The rules tests follow user-rules.json from a missing
// file, through init and its refusals, to listing and testing rules. They also cover category
// votes, bad patterns, and a pattern that runs out of backtracking budget.
const char* const kBuiltinTable =
    "taxonomy v1.2 (24 categories)\n"
    "category         modality threshold  vandu_tags           detector\n"
    "api_key          text          0.35  secret               rules\n"
    "secret_other     text          0.35  secret               rules\n"
    "url              text          0.50  url                  rules\n"
    "tracking_number  text          0.50  tracking             rules\n"
    "otp_code         text          0.50  otp                  rules\n"
    "address          text          0.40  address              head\u00d75\n"
    "todo_list        text          0.40  todo,note            head\u00d74\n"
    "email_body       text          0.40  mail                 head\u00d75\n"
    "chat_message     text          0.40  chat                 head\u00d77\n"
    "code             text          0.40  code                 head\u00d77\n"
    "log_line         text          0.55  log                  head\u00d76\n"
    "note_prose       text          0.35  note                 head\u00d78\n"
    "structured_data  text          0.40  data                 head\u00d77\n"
    "screenshot       image         0.40  screenshot           clip\u00d75\n"
    "photo            image         0.40  photo                clip\u00d76\n"
    "document_scan    image         0.40  scan                 clip\u00d73\n"
    "receipt          image         0.40  receipt              clip\u00d73\n"
    "diagram          image         0.40  diagram              clip\u00d74\n"
    "meme             image         0.40  meme                 clip\u00d72\n"
    "file_pdf         file          0.30  file                 rules\n"
    "file_office      file          0.30  file                 rules\n"
    "file_archive     file          0.30  file,archive         rules\n"
    "file_binary      file          0.20  file                 rules\n"
    "unsorted         any           0.00                       rules\n"
    "label: pii_present      vandu_tags=\n"
    "image content tags (threshold 0.60): people, animal, food, nature, city, vehicle, whiteboard, qrcode, "
    "chart, product, handwriting, id-document, map, art, plant, logo, sign, device, medical, book\n";

TEST(TaxonomyCommand, PrintsTheBuiltInTableWithoutAUserFile) {
  FenxHome home;
  // With no user file there is no warning at all.
  ProgramResult r = home.run({"taxonomy"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBuiltinTable);
  EXPECT_EQ(r.err, "");
}

TEST(TaxonomyCommand, AnInvalidUserFileWarnsAndFallsBack) {
  FenxHome home;
  // "{}" lacks the required version field, so the file is ignored with a warning naming it, and
  // the status stays 0.
  const fs::path file = home.write("models/taxonomy.json", "{}");
  ProgramResult r = home.run({"taxonomy"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBuiltinTable);
  EXPECT_EQ(r.err,
            "warning: ignoring invalid " + file.string() + ": missing field `version` at line 1 column 2\n");
}

TEST(TaxonomyCommand, UserTableWithLongIdsMixedDetectorsAndNoImageTags) {
  FenxHome home;
  // The detector column follows the table's data: clip×N when a category has clip prompts (here
  // 1), otherwise head×N for N prototypes (here 2), otherwise rules. Column widths are minimums,
  // so an overflowing id or tag list is followed by a single space. With no image tags defined,
  // that line is left out.
  home.write("models/taxonomy.json", R"({
    "version": "9.1",
    "categories": [
      {"id": "a_very_long_category_id", "modality": "any", "threshold": 0.125,
       "vandu_tags": ["x", "y"], "clip_prompts": ["p"], "prototypes": ["q", "r"]},
      {"id": "proto", "modality": "text", "threshold": 0.375, "vandu_tags": [], "prototypes": ["a", "b"]},
      {"id": "blob", "modality": "file", "threshold": 1, "vandu_tags": ["a-rather-long-tag-list", "z"]}
    ],
    "labels": [{"id": "lbl", "vandu_tags": ["t1", "t2"]}]
  })");
  ProgramResult r = home.run({"taxonomy"});
  EXPECT_EQ(r.status, 0);
  // 0.125 and 0.375 are exact ties in binary: they round to the even digit.
  EXPECT_EQ(r.out,
            "taxonomy v9.1 (3 categories)\n"
            "category         modality threshold  vandu_tags           detector\n"
            "a_very_long_category_id any           0.12  x,y                  clip\u00d71\n"
            "proto            text          0.38                       head\u00d72\n"
            "blob             file          1.00  a-rather-long-tag-list,z rules\n"
            "label: lbl              vandu_tags=t1,t2\n");
  EXPECT_EQ(r.err, "");
}

TEST(RulesCommand, ListWithoutAFileNamesThePathToCreate) {
  FenxHome home;
  ProgramResult r = home.run({"rules"});
  EXPECT_EQ(r.status, 0);
  // With no file, the path to create is printed and the models folder is not made.
  EXPECT_EQ(r.out, "no user rules. Create " + (home.models() / "user-rules.json").string() +
                       " with `fenx rules init`.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(home.models()));
}

TEST(RulesCommand, InitWritesTheSampleOnceAndNeverOverwrites) {
  FenxHome home;
  const fs::path path = home.models() / "user-rules.json";
  ProgramResult first = home.run({"rules", "init"});
  EXPECT_EQ(first.status, 0);
  // init writes user_rules_sample() byte for byte.
  EXPECT_EQ(first.out, "sample rules written to " + path.string() + "\n");
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(home.read("models/user-rules.json"), std::string(user_rules_sample()));

  home.write("models/user-rules.json", "edited by hand");
  // Any existing file blocks init, and its content is left untouched.
  ProgramResult second = home.run({"rules", "init"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "error: " + path.string() + " already exists\n");
  EXPECT_EQ(home.read("models/user-rules.json"), "edited by hand");

  // An unparsable file is ignored with a warning, and the listing is the same as with no file.
  ProgramResult listed = home.run({"rules"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "no user rules. Create " + path.string() + " with `fenx rules init`.\n");
  EXPECT_EQ(listed.err.rfind("warning: user-rules.json ignored: ", 0), 0u) << listed.err;
}

TEST(RulesCommand, InitRefusesAFolderOrALinkAtThePath) {
  FenxHome home;
  // A folder at the path also counts as existing.
  fs::create_directories(home.models() / "user-rules.json");
  ProgramResult folder = home.run({"rules", "init"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "error: " + (home.models() / "user-rules.json").string() + " already exists\n");

  FenxHome other;
  fs::create_directories(other.models());
  // For a dangling link, init refuses, and the link's target is not created, so the write does not
  // go through the link.
  fs::create_symlink(other.root() / "nowhere", other.models() / "user-rules.json");
  ProgramResult dangling = other.run({"rules", "init"});
  EXPECT_EQ(dangling.status, 1);
  EXPECT_FALSE(fs::exists(other.root() / "nowhere"));
}

TEST(RulesCommand, InitReportsAFolderThatCannotBeCreated) {
  FenxHome home;
  // A plain file named models keeps the folder from being made. The error is not the "already
  // exists" one.
  home.write("models", "a file where the folder should be");
  ProgramResult r = home.run({"rules", "init"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("error: ", 0), 0u);
  EXPECT_EQ(r.err.find("already exists"), std::string::npos) << r.err;
}

TEST(RulesCommand, SampleRulesListAndTest) {
  FenxHome home;
  ASSERT_EQ(home.run({"rules", "init"}).status, 0);
  const std::string path = (home.models() / "user-rules.json").string();

  ProgramResult listed = home.run({"rules"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "3 rule(s) from " + path +
                            ":\n"
                            "  work-acme            tags=[work]\n"
                            "  jira-ticket          tags=[jira,work]\n"
                            "  home-renovation      tags=[renovation]\n");
  EXPECT_EQ(listed.err, "");

  // The tags are listed in the order of the rules that match.
  ProgramResult tested = home.run({"rules", "test", "Acme contractor PROJ-42"});
  EXPECT_EQ(tested.status, 0);
  EXPECT_EQ(tested.out, "tags: work, jira, renovation\n");
  EXPECT_EQ(tested.err, "");

  ProgramResult none = home.run({"rules", "test", "nothing to see"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "tags: (none)\n");
}

TEST(RulesCommand, CategoryVotesBadPatternsAndUnknownCategories) {
  FenxHome home;
  // The tag "Billing Docs" is listed as "billing-docs", and a confidence of 5 is capped at 0.94.
  // The rule with an unclosed group is dropped with a one-line warning. A name longer than 20
  // columns pushes the tags out of line.
  home.write("models/user-rules.json", R"({"rules": [
    {"name": "invoice", "match": "(?i)invoice", "tags": ["Billing Docs"], "category": "receipt", "confidence": 0.7},
    {"name": "broken", "match": "(unclosed", "tags": ["x"]},
    {"name": "capped", "match": "total", "tags": [], "category": "note_prose", "confidence": 5},
    {"name": "a-rule-name-beyond-twenty", "match": "zzz", "tags": ["z"]}
  ]})");
  ProgramResult listed = home.run({"rules"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "3 rule(s) from " + (home.models() / "user-rules.json").string() +
                            ":\n"
                            "  invoice              tags=[billing-docs]  \u2192 category receipt (0.70)\n"
                            "  capped               tags=[]  \u2192 category note_prose (0.94)\n"
                            "  a-rule-name-beyond-twenty tags=[z]\n");
  EXPECT_EQ(listed.err.rfind("warning: user rule 'broken' ignored: ", 0), 0u) << listed.err;
  // The only newline is the last character, so exactly one warning line is written.
  EXPECT_EQ(listed.err.find('\n'), listed.err.size() - 1) << listed.err;

  // Both rules match. Only invoice adds a tag, since capped has none, and each vote names its
  // rule.
  ProgramResult tested = home.run({"rules", "test", "Invoice total"});
  EXPECT_EQ(tested.status, 0);
  EXPECT_EQ(tested.out,
            "tags: billing-docs\n"
            "category vote: receipt 0.70 (user-rule:invoice)\n"
            "category vote: note_prose 0.94 (user-rule:capped)\n");
}

TEST(RulesCommand, BacktrackingRulesTagAndAnUndecidedRuleIsNamed) {
  FenxHome home;
  // All three patterns nest quantifiers; "slow" differs from "nested" only by the word boundary
  // after c.
  home.write("models/user-rules.json", R"({"rules": [
    {"name": "euro", "match": "(\\d+[ ,.]?)+ ?EUR", "tags": ["euro"]},
    {"name": "nested", "match": "(a+)+c", "tags": ["nested"]},
    {"name": "slow", "match": "(a+)+c\\b", "tags": ["slow"]}
  ]})");
  // The text holds a non-ASCII letter and a long run of a's ending in b, then "ac". "euro" and
  // "nested" still tag.
  ProgramResult tested = home.run({"rules", "test",
                                   "Ref 1234 5678 9012 3456 7890 1234 USD; then pay 12 EUR, "
                                   "\u00e9 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab ac"});
  EXPECT_EQ(tested.status, 0);
  EXPECT_EQ(tested.out, "tags: euro, nested\n");
  // "slow" runs out of budget and is named in one warning and skipped, while the command still
  // exits with status 0.
  EXPECT_EQ(
      tested.err,
      "warning: user rule 'slow': search gave up on this text (backtracking budget exhausted); the rule "
      "was not applied\n");
}

}  // namespace
}  // namespace fenx
