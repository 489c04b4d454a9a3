// add and import end to end: the rows, blobs, audit lines and output a user
// sees, rollback, dry runs and the private state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "vandu_run.h"
#include "vault_command_test.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::audit_lines;
using testing::file_mode;
using testing::FixtureSchema;
using testing::VanduRun;
using testing::VaultCommandTest;
using testing::VaultFixture;
using Rows = std::vector<std::vector<std::string>>;

// Matches a lowercase, hyphenated UUID with version digit 7 in the third group and a variant digit
// of 8, 9, a or b in the fourth. New item uids and blob keys are checked against this form.
const std::regex UUID7_FORM("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// Strips the prefix and the last character, the line feed, from a command's output, so "added X\n"
// with the prefix "added " gives X. If the output is no longer than the prefix plus one character,
// it returns an empty string instead of calling substr. The check that follows then fails in the
// usual way. A missing prefix is recorded as a failure, but the test goes on.
std::string uid_after(const std::string& out, const std::string& prefix) {
  EXPECT_TRUE(out.starts_with(prefix)) << out;
  return out.size() > prefix.size() + 1 ? out.substr(prefix.size(), out.size() - prefix.size() - 1)
                                        : std::string();
}

// A plain add prints a single line: "added " followed by the uid.
std::string added_uid(const std::string& out) { return uid_after(out, "added "); }

// The schema is handed to VaultCommandTest. This lets a subclass build a vault without one of its
// tables.
class AddTest : public VaultCommandTest {
 protected:
  explicit AddTest(FixtureSchema schema = {}) : VaultCommandTest(schema) {}
  // The uid and column are pasted into the SQL as given. If no row matches, at(0) throws, so a
  // missing item ends the test instead of comparing against an empty value.
  std::string item_column(const std::string& uid, const std::string& column) {
    return vault_.rows("SELECT " + column + " FROM vandus WHERE uid = '" + uid + "'").at(0).at(0);
  }
};

// One add writes the item, one row in each full-text table, one queued push and one audit line.
TEST_F(AddTest, TextMakesOneRowInEachTableAndOneAuditLine) {
  const auto result = run_({"add", "abc"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string uid = added_uid(result.out);
  EXPECT_TRUE(std::regex_match(uid, UUID7_FORM)) << uid;
  // For a text item, content and preview both hold the text and byte_size is its length, 3. Both
  // tag lists are empty JSON arrays, while attachments, blob_key and title stay NULL.
  EXPECT_EQ(
      vault_.rows("SELECT uid, kind, source, byte_size, content_hash, have_blob, content, preview, "
                  "user_tags, tags, attachments, blob_key, title FROM vandus"),
      (Rows{{uid, "string", "api", "3", "185727", "0", "abc", "abc", "[]", "[]", "NULL", "NULL", "NULL"}}));
  EXPECT_EQ(vault_.count("vandus_fts"), 1);
  EXPECT_EQ(vault_.count("vandus_tri"), 1);
  // The third column is compared in SQL, so "1" means the push was queued with the same time stamp
  // as the item's updated_at.
  EXPECT_EQ(vault_.rows("SELECT uid, op, queued_at = (SELECT updated_at FROM vandus) FROM pending_ops"),
            (Rows{{uid, "push", "1"}}));
  EXPECT_EQ(item_column(uid, "created_at"), item_column(uid, "updated_at"));
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1u);
  std::vector<std::string> keys;
  // An nlohmann::json object walks its keys in sorted order, so this also proves there are no
  // extra keys.
  for (const auto& [key, value] : lines[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"details", "dry_run", "op", "ts", "uid"}));
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"bytes", 3}, {"kind", "string"}}));
  EXPECT_EQ(lines[0]["op"], "add");
  EXPECT_EQ(lines[0]["uid"], uid);
  EXPECT_EQ(lines[0]["dry_run"], false);
  // The time is UTC with a fraction of none, three, six or nine digits. These are the shapes
  // format_audit_time produces.
  EXPECT_TRUE(
      std::regex_match(lines[0]["ts"].get<std::string>(),
                       std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")));
}

TEST_F(AddTest, StateFolderAndAuditLogArePrivate) {
  ASSERT_EQ(run_({"add", "abc"}).status, 0);
  // 0700 lets only the owner list and enter the folder, and 0600 lets only the owner read and
  // write the log.
  EXPECT_EQ(file_mode(run_.state_dir()), 0700u);
  EXPECT_EQ(file_mode(run_.state_dir() / "audit.log"), 0600u);
}

// Tags lose the "#" they are shown with, so that tag and tag-rm can remove them.
// Blobs hold the user's files: private whatever the umask, like the trash.
TEST_F(AddTest, BlobFolderAndFilesArePrivate) {
  std::ofstream(run_.root() / "one.txt") << "1";
  std::ofstream(run_.root() / "two.txt") << "22";
  // Under umask 000 nothing is masked, so the 0700 and 0600 checked below must come from vandu
  // itself. 022 is the common default.
  for (const char* umask : {"000", "022"}) {
    // Removing the blob folder makes each pass create it again under its own umask.
    std::filesystem::remove_all(run_.app_dir() / "blobs");
    // sh sets the umask and then execs vandu, which receives VANDU_EXE as $0. The umask carries
    // across exec.
    testsupport::ProgramRun program{
        .executable = "/bin/sh",
        .args = {"-c", std::string("umask ") + umask + "; exec \"$0\" -q add --file one.txt; ", VANDU_EXE}};
    program.env = run_.env;
    program.working_dir = run_.root().string();
    ASSERT_EQ(testsupport::run_program(program).status, 0) << umask;
    // The second run adds a two-file bundle, so the blob of a single file and the blob of a bundle
    // are both checked.
    program.args[1] = std::string("umask ") + umask + "; exec \"$0\" -q add --file one.txt --file two.txt";
    ASSERT_EQ(testsupport::run_program(program).status, 0) << umask;
    EXPECT_EQ(file_mode(run_.app_dir() / "blobs"), 0700u) << umask;
    for (const auto& row : vault_.rows("SELECT blob_key FROM vandus"))
      EXPECT_EQ(file_mode(run_.app_dir() / "blobs" / row.at(0)), 0600u) << umask;
    // Emptying the items keeps the next pass's blob_key query to the two items that pass adds.
    vault_.exec("DELETE FROM vandus");
  }
}

TEST_F(AddTest, TextFieldsAreStoredAsTyped) {
  const auto result = run_({"add", "--title=", "--tag", "a", "--tag", "a", "--tag", "A", "--tag=", "--tag",
                            "#h", "--note", "n", "--vault", "\n\n  hello  \r\nsecond"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string uid = added_uid(result.out);
  // The duplicate "a" is kept once and "A" stays as a separate tag. The empty --tag= is dropped
  // and "#h" loses its "#". An empty --title= is stored as empty text, not NULL, and --vault sets
  // promoted. The preview is the first line with text, trimmed to "hello". byte_size counts every
  // raw byte: 2 + 9 + 2 + 6 = 19.
  EXPECT_EQ(vault_.rows("SELECT preview, byte_size, user_tags, title, note, promoted FROM vandus"),
            (Rows{{"hello", "19", R"(["a","A","h"])", "", "n", "1"}}));
  EXPECT_EQ(item_column(uid, "content"), "\n\n  hello  \r\nsecond");

  // A 300-character line gives a preview cut to 200 characters.
  std::string long_line(300, 'x');
  const auto second = run_({"add", long_line});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(item_column(added_uid(second.out), "preview"), std::string(200, 'x'));
}

TEST_F(AddTest, ArgumentsThatAreNotUtf8AreRefusedByName) {
  const std::string bad = "caf\xE9";  // Latin-1, not UTF-8
  // Each case pairs its arguments with the name the error must cite. The --dry-run case proves the
  // check comes before stdin is read, because stdin holds text in every case.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"add", bad}, "TEXT"},
      {{"add", "ok", "--title", bad}, "--title"},
      {{"add", "ok", "--note", "\xC0\x80"}, "--note"},                     // an overlong NUL
      {{"add", "ok", "--tag", "fine", "--tag", "\xED\xA0\x80"}, "--tag"},  // a surrogate
      {{"--json", "add", "ok", "--tag", "x\xFF"}, "--tag"},
      {{"--dry-run", "add", "--title", bad}, "--title"},  // before standard input is read
  };
  // Each refusal is a usage error, status 2, with nothing on stdout.
  for (const auto& [args, name] : cases) {
    const auto result = run_(args, "from stdin");
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_EQ(result.out, "") << name;
    EXPECT_NE(result.err.find(name + " is not valid UTF-8"), std::string::npos) << result.err;
  }
  // None of the refused runs stored an item or wrote an audit line.
  EXPECT_EQ(vault_.count("vandus"), 0);
  EXPECT_TRUE(audit_lines(run_).empty());
  // Valid text of any script is stored as typed.
  const auto good = run_({"add", "\u6771\u4EAC", "--title", "caf\xC3\xA9", "--tag", "\U0001F389"});
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(item_column(added_uid(good.out), "title"), "caf\xC3\xA9");
}

TEST_F(AddTest, EmptyTextIsAUsageErrorAndAuditsNothing) {
  // An empty argument and stdin holding only whitespace both count as empty text. Neither run
  // creates the audit log.
  for (const auto& [args, input] :
       {std::pair<std::vector<std::string>, std::string>{{"add", ""}, ""}, {{"add"}, " \t\r\n \n"}}) {
    const auto result = run_(args, input);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "error: nothing to add (empty text)\n");
  }
  EXPECT_EQ(vault_.count("vandus"), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
}

TEST_F(AddTest, TextFromStandardInput) {
  // -q cuts the output down to the bare uid line. Text read from stdin keeps its trailing line
  // feed.
  const auto result = run_({"-q", "add"}, "from stdin\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::regex_match(result.out, std::regex("[0-9a-f-]{36}\n")));
  EXPECT_EQ(vault_.text("SELECT content FROM vandus"), "from stdin\n");
  // Bytes on stdin that are not UTF-8 end with status 1, unlike the status 2 given for a bad
  // argument.
  const auto bad = run_({"add"}, "\xff\xfe");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.starts_with("error: reading stdin: ")) << bad.err;
}

TEST_F(AddTest, OneFileMakesAFileItemWithItsBlob) {
  std::filesystem::create_directories(run_.root() / "docs");
  std::ofstream(run_.root() / "docs" / "report.pdf") << "%PDF-1.7 body";
  // With --file the text argument is ignored. The item is of kind file with NULL content, its
  // preview and filename are the base name, and its bytes go to a blob under a new UUIDv7 key
  // distinct from the item's uid.
  const auto result = run_({"add", "ignored text", "--file", "docs/report.pdf"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string uid = added_uid(result.out);
  EXPECT_EQ(vault_.rows("SELECT kind, filename, preview, content, byte_size, have_blob FROM vandus"),
            (Rows{{"file", "report.pdf", "report.pdf", "NULL", "13", "1"}}));
  const std::string key = item_column(uid, "blob_key");
  EXPECT_NE(key, uid);
  EXPECT_TRUE(std::regex_match(key, UUID7_FORM));
  std::ifstream blob(run_.app_dir() / "blobs" / key);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(blob), {}), "%PDF-1.7 body");
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1u);
  // The audit details keep the path as typed, docs/report.pdf, not just the base name.
  EXPECT_EQ(lines[0]["details"],
            (nlohmann::json{{"bytes", 13}, {"file", "docs/report.pdf"}, {"kind", "file"}}));
}

TEST_F(AddTest, BundleKeepsArgumentOrderAndConcatenatesTheBlob) {
  std::ofstream(run_.root() / "one.txt") << "1";
  std::ofstream(run_.root() / "two.txt") << "22";
  std::ofstream(run_.root() / "three.txt") << "333";
  const auto result =
      run_({"--json", "add", "--file", "two.txt", "--file", "one.txt", "--file", "three.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto printed = nlohmann::json::parse(result.out);
  ASSERT_EQ(printed["uids"].size(), 1u);
  const std::string uid = printed["uids"][0];
  // Three files make one item whose preview counts them and whose filename is NULL. byte_size is 2
  // + 1 + 3 = 6.
  EXPECT_EQ(vault_.rows("SELECT preview, filename, byte_size, kind FROM vandus"),
            (Rows{{"3 files", "NULL", "6", "file"}}));
  const auto manifest = nlohmann::json::parse(item_column(uid, "attachments"));
  ASSERT_EQ(manifest.size(), 3u);
  std::vector<std::string> names;
  for (const auto& entry : manifest) names.push_back(entry["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"two.txt", "one.txt", "three.txt"}));
  EXPECT_EQ(manifest[0]["size"], 2);
  // The manifest entry for this plain text file carries no mime member.
  EXPECT_FALSE(manifest[0].contains("mime"));
  // Attachment ids ascend in argument order, the same order as the names and the blob.
  EXPECT_LT(manifest[0]["id"].get<std::string>(), manifest[1]["id"].get<std::string>());
  std::ifstream blob(run_.app_dir() / "blobs" / item_column(uid, "blob_key"));
  // The blob holds the files' bytes joined in argument order: "22", then "1", then "333".
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(blob), {}), "221333");
  EXPECT_EQ(audit_lines(run_).at(0)["details"], (nlohmann::json{{"attachments", 3}, {"bytes", 6}}));
}

TEST_F(AddTest, AFileNameThatIsNoUtf8StillGivesAUtf8Manifest) {
  // A name this system allows but that is no UTF-8 text: the byte 0xFF.
  std::ofstream(run_.root() / "bad\xFFname.txt") << "1";
  std::ofstream(run_.root() / "two.txt") << "22";
  const auto result = run_({"--json", "add", "--file", "bad\xFFname.txt", "--file", "two.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string uid = nlohmann::json::parse(result.out)["uids"].at(0);
  // The reader refuses text that is no UTF-8, so parsing checks it.
  const auto manifest = nlohmann::json::parse(item_column(uid, "attachments"));
  ASSERT_EQ(manifest.size(), 2u);
  // The 0xFF byte becomes U+FFFD, the bytes EF BF BD, so the manifest stays UTF-8. get reports the
  // same name.
  EXPECT_EQ(manifest[0]["name"], "bad\xEF\xBF\xBDname.txt");
  EXPECT_EQ(manifest[1]["name"], "two.txt");
  const auto listed = nlohmann::json::parse(run_({"--json", "get", uid}).out);
  EXPECT_EQ(listed["attachments"][0]["name"], "bad\xEF\xBF\xBDname.txt");
}

TEST_F(AddTest, AnUnreadableFileStoresNothing) {
  std::ofstream(run_.root() / "one.txt") << "1";
  // A missing file in the middle stops the run before anything is written, even though the one.txt
  // before it was readable. No row, blob folder or audit log is created.
  const auto result = run_({"add", "--file", "one.txt", "--file", "missing.txt", "--file", "one.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: reading missing.txt: No such file or directory\n");
  EXPECT_EQ(vault_.count("vandus"), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.app_dir() / "blobs"));
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
}

TEST_F(AddTest, DryRunWritesOnlyTheAuditLine) {
  std::ofstream(run_.root() / "one.txt") << "1";
  const struct {
    std::vector<std::string> args;
    std::string notice;
    nlohmann::json details;
  } cases[] = {
      {{"--dry-run", "add", "hello"},
       "[dry-run] would add a 5-byte text vandu\n",
       {{"bytes", 5}, {"kind", "string"}}},
      {{"--dry-run", "add", "--file", "one.txt"},
       "[dry-run] would add file one.txt (1 bytes)\n",
       {{"bytes", 1}, {"file", "one.txt"}}},
      {{"--dry-run", "add", "--file", "one.txt", "--file", "one.txt"},
       "[dry-run] would add a bundle of 2 files (2 bytes)\n",
       {{"attachments", 2}, {"bytes", 2}}},
  };
  // Counts the audit lines so far. Each dry run must append exactly one, marked dry_run and naming
  // the uid it would have used.
  std::size_t line = 0;
  for (const auto& c : cases) {
    const auto result = run_(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.notice);
    // stdout repeats the notice's opening words followed by the uid. The full notice goes to
    // stderr.
    const std::string uid = uid_after(result.out, "[dry-run] would add ");
    const auto lines = audit_lines(run_);
    ASSERT_EQ(lines.size(), line + 1);
    EXPECT_EQ(lines[line]["details"], c.details);
    EXPECT_EQ(lines[line]["dry_run"], true);
    EXPECT_EQ(lines[line]["uid"], uid);
    ++line;
  }
  // With --json nothing goes to stderr and dry_run is reported in the JSON. With -q the notice
  // stays on stderr and stdout is the bare uid.
  const auto json = run_({"--dry-run", "--json", "add", "quiet"});
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(nlohmann::json::parse(json.out)["dry_run"], true);
  const auto quiet = run_({"--dry-run", "-q", "add", "quiet"});
  EXPECT_EQ(quiet.err, "[dry-run] would add a 5-byte text vandu\n");
  EXPECT_TRUE(std::regex_match(quiet.out, std::regex("[0-9a-f-]{36}\n"))) << quiet.out;
  // No dry run left a row in any table or created the blob folder.
  for (const char* table : {"vandus", "vandus_fts", "vandus_tri", "pending_ops"})
    EXPECT_EQ(vault_.count(table), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.app_dir() / "blobs"));
}

TEST_F(AddTest, AnUnwritableStateFolderStillAdds) {
  std::filesystem::create_directories(run_.home() / ".config");
  // A regular file where the state folder belongs keeps the audit log from being written. The add
  // still succeeds, with nothing on stderr.
  std::ofstream(run_.state_dir()) << "a file where the folder belongs";
  const auto result = run_({"add", "abc"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(vault_.count("vandus"), 1);
}

class AddWithoutTrigramTable : public AddTest {
 protected:
  // Without vandus_tri, saving an item fails.
  AddWithoutTrigramTable() : AddTest(FixtureSchema{.tri = false}) {}
};

TEST_F(AddWithoutTrigramTable, AFailedSaveLeavesNoRowAndNoAuditLine) {
  const auto result = run_({"add", "abc"});
  EXPECT_EQ(result.status, 1);
  // The error names the missing table. The item row, its full-text row and its queued push all
  // roll back together, and no audit line is written.
  EXPECT_NE(result.err.find("vandus_tri"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(vault_.count("vandus"), 0);
  EXPECT_EQ(vault_.count("vandus_fts"), 0);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
}

// With no vault fixture, add ends with status 3 even as a dry run, with text waiting on stdin.
TEST(AddMissingVault, EndsWithStatusThreeBeforeReadingInput) {
  VanduRun run;
  const auto result = run({"--dry-run", "add"}, "text");
  EXPECT_EQ(result.status, 3);
}

}  // namespace
}  // namespace vandu
