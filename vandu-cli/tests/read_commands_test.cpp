// get and tags end to end: the built program on fixture vaults.
#include <gtest/gtest.h>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::FixtureRow;
using testing::VanduRun;
using testing::VaultFixture;

// Expected standard-error text for a missing app in --json mode. The error object's code equals
// the exit status 3, and the message matches the one the human form prints after "error: ". It
// ends with a line feed.
constexpr const char* kAppMissingJson =
    "{\"error\":{\"code\":3,\"message\":\"Vandu app data not found \xE2\x80\x94 is the desktop app installed "
    "and set "
    "up?\"}}\n";

// A fully populated "file" row shared by the get tests. The tests pass only its prefix "0190f3c2",
// so it resolves only while no other inserted uid shares that prefix.
FixtureRow bundle_row() {
  // Designated initializers must follow FixtureRow's declaration order. tags and user_tags hold
  // JSON arrays as text. attachments holds an array of objects whose name, size and id become the
  // indented lines under "attachments:".
  return {.uid = "0190f3c2-0001",
          .created_at = int64_t{1700000000},
          .updated_at = int64_t{1700000100},
          .kind = std::string("file"),
          .promoted = int64_t{1},
          .byte_size = int64_t{5},
          .filename = std::string("r.pdf"),
          .blob_key = std::string("blob1"),
          .tags = std::string(R"(["document","secret"])"),
          .user_tags = std::string(R"(["work","q3"])"),
          .title = std::string("Report"),
          .note = std::string(""),
          .content = std::string("hello\nworld"),
          .preview = std::string("ignored"),
          .attachments =
              std::string(R"([{"id":"a1","name":"a.txt","size":5},{"id":"a2","name":"b.txt","size":0}])")};
}

// Pins the human block exactly. Labels are padded to ten columns ("uid:      " and "filename: "
// are both ten characters). user_tags print as "tags" and tags as "auto", each joined with ", ".
// The empty note still prints a line. Each attachment gets one line, then a blank line and the
// content follow. preview never appears.
TEST(Get, HumanBlockByteForByte) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vault.insert(bundle_row());
  // "0190f3c2" is only a prefix of the row's uid; get resolves it to that one row.
  const auto r = vandu({"get", "0190f3c2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "uid:      0190f3c2-0001\n"
            "kind:     file\n"
            "created:  1700000000\n"
            "updated:  1700000100\n"
            "vault:    true\n"
            "title:    Report\n"
            "filename: r.pdf\n"
            "tags:     work, q3\n"
            "auto:     document, secret\n"
            "note:     \n"
            "attachments:\n"
            "  a.txt  (5 bytes)  [a1]\n"
            "  b.txt  (0 bytes)  [a2]\n"
            "\n"
            "hello\n"
            "world\n");
  EXPECT_EQ(r.err, "");
}

// With only uid and promoted set, the block stops after the vault line: no title, filename, tag,
// note or attachment lines and no content section. The kind "string" and both 1700000000 times are
// the fixture's values for unset fields.
TEST(Get, MinimalHumanBlockHasOnlyTheFixedLines) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vault.insert({.uid = "x1", .promoted = int64_t{0}});
  EXPECT_EQ(vandu({"-q", "get", "x1"}).out,
            "uid:      x1\nkind:     string\ncreated:  1700000000\nupdated:  1700000000\nvault:    false\n");
}

// --json indents two spaces per level, lists one array element per line and keeps an empty array
// as "[]". --ndjson writes the same object on one line with no spaces.
TEST(Get, JsonIsThePrettyFormAndNdjsonItsCompactLine) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vault.insert({.uid = "u2",
                .byte_size = int64_t{5},
                .user_tags = std::string(R"(["a"])"),
                .content = std::string("h\xC3\xA9llo\n\"q\"\x01")});
  const std::string expected =
      "{\n"
      "  \"uid\": \"u2\",\n"
      "  \"created_at\": 1700000000,\n"
      "  \"updated_at\": 1700000000,\n"
      "  \"kind\": \"string\",\n"
      "  \"source\": \"clipboard\",\n"
      "  \"promoted\": false,\n"
      "  \"byte_size\": 5,\n"
      "  \"have_blob\": false,\n"
      "  \"tags\": [],\n"
      "  \"user_tags\": [\n"
      "    \"a\"\n"
      "  ],\n"
      "  \"content\": \"h\xC3\xA9llo\\n\\\"q\\\"\\u0001\"\n"
      "}\n";
  const auto r = vandu({"--json", "get", "u2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // --ndjson on the same item must give exactly the compact form of the --json object above.
  EXPECT_EQ(vandu({"--ndjson", "get", "u2"}).out,
            "{\"uid\":\"u2\",\"created_at\":1700000000,\"updated_at\":1700000000,\"kind\":\"string\","
            "\"source\":\"clipboard\",\"promoted\":false,\"byte_size\":5,\"have_blob\":false,\"tags\":[],"
            "\"user_tags\":[\"a\"],\"content\":\"h\xC3\xA9llo\\n\\\"q\\\"\\u0001\"}\n");
}

// Setting device and mime on the full row makes every optional column present, so each key must
// appear at top level and in this order.
TEST(Get, JsonKeepsColumnOrderWithEveryField) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  FixtureRow row = bundle_row();
  row.device = std::string("laptop");
  row.mime = std::string("application/pdf");
  vault.insert(row);
  const auto r = vandu({"--json", "get", "0190f3c2-0001"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::size_t> positions;
  for (const char* key : {"uid", "created_at", "updated_at", "kind", "source", "promoted", "byte_size",
                          "device", "mime", "filename", "blob_key", "have_blob", "tags", "user_tags", "title",
                          "note", "content", "preview", "attachments"}) {
    // Searching for a newline plus two spaces matches only top-level keys. Keys nested inside
    // attachments sit six spaces deep.
    positions.push_back(r.out.find("\n  \"" + std::string(key) + "\": "));
    EXPECT_NE(positions.back(), std::string::npos) << key;
  }
  // A missing key would give npos, the largest value, which could still sort last; that is why
  // each find is also checked against npos above.
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  // Attachments come out as nested JSON objects, indented inside the array, not as the stored
  // string.
  EXPECT_NE(r.out.find("{\n      \"id\": \"a1\",\n      \"name\": \"a.txt\",\n      \"size\": 5\n    }"),
            std::string::npos)
      << r.out;
}

// --raw writes only the content bytes, keeping \r\n and adding no trailing line feed, whichever
// mode flag comes first.
TEST(Get, RawPrintsOnlyTheContentInEveryMode) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vault.insert({.uid = "r1", .content = std::string("line\r\nno newline")});
  // r2 has no content set, so its raw output is empty, with status 0.
  vault.insert({.uid = "r2"});
  for (const char* mode : {"--json", "--ndjson", "-q", "-v"}) {
    const auto r = vandu({mode, "get", "--raw", "r1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "line\r\nno newline") << mode;
  }
  // --raw is accepted after the uid as well as before it.
  const auto empty = vandu({"get", "r2", "--raw"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
}

// A reader that has what it wants and closes the pipe is no failure.
TEST(Get, ClosedPipeEndsQuietly) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  // A 1 MiB body makes vandu keep writing after head has taken its one byte and closed the pipe.
  vault.insert({.uid = "big", .content = std::string(1 << 20, 'z')});
  // The first byte satisfies `head`; the rest meets a closed pipe.
  testsupport::ProgramRun run;
  run.executable = "/bin/bash";
  // The third argument becomes bash's $0, so "$0" runs vandu. PIPESTATUS[0] reports vandu's own
  // exit status, not head's, and the echoed "0" is the only output expected.
  run.args = {"-c", std::string("\"$0\" get --raw big | head -c1 >/dev/null; echo \"${PIPESTATUS[0]}\""),
              VANDU_EXE};
  // Copying the environment makes the child read the vault this test filled.
  run.env = vandu.env;
  const auto r = testsupport::run_program(run);
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(r.err, "");
}

// In --json mode an error goes to standard error as a JSON object coded with the exit status, and
// standard output stays empty.
TEST(Get, ErrorsInJsonModeLeaveStandardOutputEmpty) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vault.insert({.uid = "ab1"});
  vault.insert({.uid = "ab2"});
  const auto missing = vandu({"--json", "get", "zz\"\n"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_EQ(missing.out, "");
  // The uid's quote and newline are echoed back JSON-escaped inside the single quotes.
  EXPECT_EQ(missing.err, "{\"error\":{\"code\":4,\"message\":\"no vandu matching 'zz\\\"\\n'\"}}\n");
  // Both rows share the prefix "ab". Without a mode flag the plain "error:" line gives the match
  // count and status 2.
  const auto ambiguous = vandu({"get", "ab"});
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_EQ(ambiguous.err, "error: 'ab' matches 2 vandus; use a longer id\n");
}

TEST(Get, BrokenRowIsAFailureWithStatus1) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  // created_at given as 2.5, not an integer, makes the row unreadable for get.
  vault.insert({.uid = "bad", .created_at = 2.5});
  const auto r = vandu({"--ndjson", "get", "bad"});
  EXPECT_EQ(r.status, 1);
  // Only the start of the error object is checked; the message text is left open.
  EXPECT_TRUE(r.err.starts_with("{\"error\":{\"code\":1,\"message\":\"")) << r.err;
}

// The app directory exists but holds no database. Each vault command must end with status 3
// without creating anything there.
TEST(AppMissing, EveryVaultCommandEndsWithStatus3AndCreatesNothing) {
  VanduRun vandu;
  std::filesystem::create_directories(vandu.app_dir());
  const auto r = vandu({"--json", "get", "x"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kAppMissingJson);
  // tags and get --raw both print the human form of the same message when no mode flag is given.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"tags"}, {"get", "x", "--raw"}}) {
    const auto human = vandu(args);
    EXPECT_EQ(human.status, 3);
    EXPECT_EQ(human.err,
              "error: Vandu app data not found \xE2\x80\x94 is the desktop app installed and set up?\n");
  }
  // Both checks are needed: the second catches any other file, not just the database, left in the
  // directory.
  EXPECT_FALSE(std::filesystem::exists(vandu.app_dir() / "vandus.db"));
  EXPECT_TRUE(std::filesystem::is_empty(vandu.app_dir()));
}

// An empty VANDU_APP_DIR counts as unset. The vault built under home/.config/vandu is found and
// get succeeds.
TEST(AppMissing, EmptyAppDirVariableFallsBackToTheRoamingFolder) {
  VanduRun vandu;
  vandu.env["VANDU_APP_DIR"] = "";
  VaultFixture vault(vandu.home() / ".config" / "vandu");
  vault.insert({.uid = "found"});
  EXPECT_EQ(vandu({"-q", "get", "found", "--raw"}).status, 0);
}

// Item a's user tags "ops" and "Ops" are counted separately, so user-tag counting is
// case-sensitive. Item b's user_tags "{bad" is not valid JSON and adds nothing, while its auto
// tags still count: a=2, b=1. Tags are sorted bytewise ("Ops" before "ops", "a" before "b") rather
// than kept in stored order. User tags get a "#" prefix in the human form.
TEST(Tags, HumanAndJsonForms) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vault.insert(
      {.uid = "a", .tags = std::string(R"(["b","a"])"), .user_tags = std::string(R"(["ops","Ops"])")});
  vault.insert({.uid = "b", .tags = std::string(R"(["a"])"), .user_tags = std::string("{bad")});
  const auto human = vandu({"tags"});
  EXPECT_EQ(human.status, 0);
  EXPECT_EQ(human.out, "Your tags:\n  #Ops  (1)\n  #ops  (1)\n\nAuto tags:\n  a  (2)\n  b  (1)\n");
  const auto json = vandu({"--json", "tags"});
  // In JSON both maps are keyed by tag, with "machine" (the auto tags) before "user".
  EXPECT_EQ(json.out,
            "{\n  \"machine\": {\n    \"a\": 2,\n    \"b\": 1\n  },\n  \"user\": {\n    \"Ops\": 1,\n    "
            "\"ops\": 1\n  }\n}\n");
  EXPECT_EQ(vandu({"--ndjson", "tags"}).out,
            "{\"machine\":{\"a\":2,\"b\":1},\"user\":{\"Ops\":1,\"ops\":1}}\n");
}

// On an empty vault both human headers still print with the blank line between them, and JSON
// gives two empty objects.
TEST(Tags, EmptyVault) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  EXPECT_EQ(vandu({"tags"}).out, "Your tags:\n\nAuto tags:\n");
  EXPECT_EQ(vandu({"--json", "tags"}).out, "{\n  \"machine\": {},\n  \"user\": {}\n}\n");
}

}  // namespace
}  // namespace vandu
