// purge and tag-rm end to end: the --hard acknowledgement, a deletion with no
// backup, and a tag taken out of both tag lists of exactly the items that
// hold it, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "vandu_run.h"
#include "vault_command_test.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::audit_lines;
using testing::VanduRun;
using testing::VaultCommandTest;
using testing::VaultFixture;
using Rows = std::vector<std::vector<std::string>>;

// The four uids share the "0190f3c2-" prefix and sort in the order they are inserted, so a prefix
// such as "0190f3c2-a" picks out kUidA alone.
constexpr const char* kUidA = "0190f3c2-aaaa-7000-8000-000000000001";
constexpr const char* kUidB = "0190f3c2-bbbb-7000-8000-000000000002";
constexpr const char* kUidC = "0190f3c2-cccc-7000-8000-000000000003";
constexpr const char* kUidD = "0190f3c2-dddd-7000-8000-000000000004";
// Printed with status 6 when purge is granted but --hard is not given.
constexpr const char* kHardMessage = "error: purge requires --hard (permanent, no trash backup)\n";

// Each test starts with two plain items: A, the one purged, and B, which must survive. run_ and
// vault_ come from VaultCommandTest.
class PurgeTest : public VaultCommandTest {
 protected:
  PurgeTest() {
    vault_.insert({.uid = kUidA, .content = std::string("to purge")});
    vault_.insert({.uid = kUidB, .content = std::string("to keep")});
  }
};

// The delete grant does not cover purge, but --hard acts as the grant itself, so this run gets as
// far as the confirmation and stops with status 6 because there is no --yes.
TEST_F(PurgeTest, NeedsItsOwnGrantAndTheHardFlag) {
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  const auto other_grant = run_({"purge", "--hard", kUidA});
  EXPECT_EQ(other_grant.status, 6);
  EXPECT_EQ(other_grant.err,
            "error: Really purge (this is destructive)? (refusing in a "
            "non-interactive session without --yes)\n");
  run_.env["VANDU_ALLOW_DELETE"] = std::nullopt;
  EXPECT_EQ(run_({"purge", kUidA}).err,
            "error: purge is not permitted. Grant it with "
            "`VANDU_ALLOW_PURGE=1`, `capabilities.allow_purge` in "
            "config, or pass `--hard`.\n");
  run_.env["VANDU_ALLOW_PURGE"] = "1";
  const auto soft = run_({"-y", "purge", kUidA});
  EXPECT_EQ(soft.status, 6);
  EXPECT_EQ(soft.err, kHardMessage);
  // Even with the grant and --hard given, an empty uid is a usage error with status 2.
  const auto empty = run_({"purge", "--hard", ""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "error: empty uid given\n");
  EXPECT_EQ(vault_.count("vandus"), 2);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  // Nothing was deleted or queued, and the state folder was never created, so no refused run left
  // an audit line.
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir()));
}

// A is given a queued push first; the purge leaves a single queued delete for it in place of that
// push, removes its search-index row, and creates no trash folder.
TEST_F(PurgeTest, HardWithYesDeletesWithoutBackup) {
  vault_.queue(kUidA, "push");
  const auto result = run_({"--yes", "purge", "--hard", "0190f3c2-a"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string("purged ") + kUidA + " (permanent)\n");
  EXPECT_EQ(*vault_.integer(std::string("SELECT COUNT(*) FROM vandus WHERE uid = '") + kUidA + "'"), 0);
  EXPECT_EQ(vault_.rows("SELECT uid, op FROM pending_ops"), (Rows{{kUidA, "delete"}}));
  EXPECT_EQ(vault_.count("vandus_fts"), 1);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "trash"));
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0]["op"], "purge");
  EXPECT_EQ(lines[0]["uid"], kUidA);
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"trash", false}}));

  // "yes" is accepted as a grant value as well as "1"; the JSON answer names only the purged uid.
  run_.env["VANDU_ALLOW_PURGE"] = "yes";
  const auto json = run_({"--json", "purge", "--hard", kUidB});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, std::string("{\n  \"purged\": \"") + kUidB + "\"\n}\n");
  EXPECT_EQ(vault_.count("vandus"), 0);
}

// The human dry run writes its notice to stderr and nothing to stdout, while under --json only the
// answer goes to stdout; both runs are audited with dry_run set, which gives two lines.
TEST_F(PurgeTest, DryRunNoticeOrJsonAnswerOnly) {
  run_.env["VANDU_ALLOW_PURGE"] = "1";
  const auto human = run_({"--dry-run", "purge", "--hard", kUidA});
  EXPECT_EQ(human.status, 0);
  EXPECT_EQ(human.out, "");
  EXPECT_EQ(human.err, std::string("[dry-run] would PERMANENTLY purge ") + kUidA + " (no backup)\n");
  const auto json = run_({"--dry-run", "--json", "purge", "--hard", kUidA});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, std::string("{\n  \"dry_run\": true,\n  \"purged\": \"") + kUidA + "\"\n}\n");
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(vault_.count("vandus"), 2);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1]["dry_run"], true);
  EXPECT_EQ(lines[1]["details"], nlohmann::json::object());
  // An unknown uid ends at the resolution, before anything is written.
  const auto missing = run_({"purge", "--hard", "0190ffff"});
  // Status 4 is an unresolved uid, and the audit log still holds only the two dry-run lines.
  EXPECT_EQ(missing.status, 4);
  EXPECT_EQ(audit_lines(run_).size(), 2U);
}

// A holds "Ops" twice in tags and once in user_tags, B holds lowercase "ops", C holds "Ops2", and
// D holds "Ops" between other tags. All four are stamped 100, so any save shows as a later time.
// The delete grant covers tag-rm.
class TagRmTest : public VaultCommandTest {
 protected:
  TagRmTest() {
    vault_.insert({.uid = kUidA,
                   .updated_at = int64_t{100},
                   .tags = std::string(R"(["Ops","pdf","Ops"])"),
                   .user_tags = std::string(R"(["Ops"])"),
                   .attachments = std::string(R"([{"id":"a1","name":"x.txt","size":3}])")});
    vault_.insert({.uid = kUidB, .updated_at = int64_t{100}, .user_tags = std::string(R"(["ops"])")});
    vault_.insert({.uid = kUidC, .updated_at = int64_t{100}, .tags = std::string(R"(["Ops2"])")});
    vault_.insert({.uid = kUidD, .updated_at = int64_t{100}, .user_tags = std::string(R"(["y","Ops","z"])")});
    run_.env["VANDU_ALLOW_DELETE"] = "1";
  }
  // Returns the stored JSON text, ordered by uid, so comparisons check the exact bytes written.
  Rows tag_lists() { return vault_.rows("SELECT uid, tags, user_tags FROM vandus ORDER BY uid"); }
};

// The leading "#" marks are stripped, leaving the tag "Ops", and matching is exact and
// case-sensitive, so B and C are untouched. A loses all three copies but counts once, which gives
// 2.
TEST_F(TagRmTest, RemovesTheExactTagFromBothListsCountingEachItemOnce) {
  const auto result = run_({"tag-rm", "##Ops"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "removed #Ops from 2 vandu(s)\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(tag_lists(), (Rows{{kUidA, R"(["pdf"])", "[]"},
                               {kUidB, "[]", R"(["ops"])"},
                               {kUidC, R"(["Ops2"])", "[]"},
                               {kUidD, "[]", R"(["y","z"])"}}));
  // Only the changed items were saved, each with a fresh time and a queued
  // push.
  EXPECT_EQ(vault_.rows("SELECT uid, op FROM pending_ops ORDER BY uid"),
            (Rows{{kUidA, "push"}, {kUidD, "push"}}));
  // A was saved with a fresh time, its attachments text is unchanged, and its full-text row was
  // rebuilt from the remaining tag.
  EXPECT_GT(*vault_.integer(std::string("SELECT updated_at FROM vandus WHERE uid = '") + kUidA + "'"), 100);
  EXPECT_EQ(*vault_.text(std::string("SELECT attachments FROM vandus WHERE uid = '") + kUidA + "'"),
            R"([{"id":"a1","name":"x.txt","size":3}])");
  EXPECT_EQ(*vault_.text(std::string("SELECT tags FROM vandus_fts WHERE uid = '") + kUidA + "'"), "pdf");
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0]["op"], "tag-rm");
  // The audit line carries the tag name in its uid field.
  EXPECT_EQ(lines[0]["uid"], "Ops");
  // The items are taken in the vault's order, the order they were added in.
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"changed", 2}, {"uids", {kUidA, kUidD}}}));
  EXPECT_EQ(lines[0]["dry_run"], false);
}

// Only the tag lists, the time and the app's rendering of a changed item
// are written: a stored list that did not hold the tag and that no reader
// could use, a NULL size and the other columns stay as they were stored.
TEST_F(TagRmTest, AChangedItemKeepsEveryColumnItDidNotChange) {
  // E holds "Ops" beside an unparseable tags column and a NULL size, and it is the third holder,
  // after A and D.
  constexpr const char* kUidE = "0190f3c2-eeee-7000-8000-000000000005";
  vault_.insert({.uid = kUidE,
                 .updated_at = int64_t{100},
                 .byte_size = testing::Null{},
                 .content_hash = int64_t{7},
                 .tags = std::string("not a list"),
                 .user_tags = std::string(R"(["Ops","keep"])"),
                 .content = std::string("text"),
                 .rich = std::string("<b>text</b>")});
  const auto result = run_({"tag-rm", "Ops"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "removed #Ops from 3 vandu(s)\n");
  const std::string where = std::string(" FROM vandus WHERE uid = '") + kUidE + "'";
  EXPECT_EQ(
      vault_.rows("SELECT tags, user_tags, quote(byte_size), content_hash, quote(rich), content" + where),
      (Rows{{"not a list", R"(["keep"])", "NULL", "7", "NULL", "text"}}));
  // Only the tag lists and the time moved: the broken tags text, the NULL size and the hash are
  // byte-identical.
  EXPECT_GT(*vault_.integer("SELECT updated_at" + where), 100);
  // The index rows are those of the item as read.
  EXPECT_EQ(*vault_.text(std::string("SELECT tags FROM vandus_fts WHERE uid = '") + kUidE + "'"), "keep");
  // The trigram body joins the content and the remaining tags.
  EXPECT_EQ(*vault_.text(std::string("SELECT body FROM vandus_tri WHERE uid = '") + kUidE + "'"),
            "text keep");
}

// Unlike purge's, tag-rm's human dry-run notice goes to stdout. The JSON answer has sorted keys,
// the count covers A and D, and both previews are audited with only the count.
TEST_F(TagRmTest, DryRunCountsAndSavesNothing) {
  const auto result = run_({"--dry-run", "--json", "tag-rm", "Ops"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "{\n  \"changed\": 2,\n  \"dry_run\": true,\n  \"tag\": \"Ops\"\n}\n");
  EXPECT_EQ(result.err, "");
  const auto human = run_({"--dry-run", "tag-rm", "Ops"});
  EXPECT_EQ(human.out, "[dry-run] would remove #Ops from 2 vandu(s)\n");
  EXPECT_EQ(human.err, "");
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  EXPECT_EQ(*vault_.text(std::string("SELECT user_tags FROM vandus WHERE uid = '") + kUidD + "'"),
            R"(["y","Ops","z"])");
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0]["dry_run"], true);
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"changed", 2}}));
}

// A holder that cannot be read ends the removal when it is reached; its
// preview reads the holders too and ends the same way, rather than
// promising a removal that would fail.
TEST_F(TagRmTest, AnUnreadableHolderEndsTheDryRunAsItEndsTheRun) {
  // E is deleted and inserted again in each case, so in vault order it comes after A and D, and
  // each case makes it unreadable in one way while it still holds "Ops".
  constexpr const char* kUidE = "0190f3c2-eeee-7000-8000-000000000005";
  struct Unreadable {
    const char* what;
    testing::FixtureRow row;
  };
  const std::string held = R"(["Ops"])";
  const Unreadable cases[] = {
      {"no creation time", {.uid = kUidE, .created_at = testing::Null{}, .user_tags = held}},
      {"a fractional update time", {.uid = kUidE, .updated_at = 2.5, .user_tags = held}},
      {"a promotion in words", {.uid = kUidE, .promoted = std::string("yes"), .user_tags = held}},
      {"a title that is no UTF-8", {.uid = kUidE, .user_tags = held, .title = std::string("caf\xE9")}},
      {"a body cut inside a letter", {.uid = kUidE, .user_tags = held, .content = std::string("\xE6\x97")}},
  };
  // For each case the preview must fail with status 1 and name E, leaving the lists unchanged and
  // the audit log missing.
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.what);
    vault_.exec(std::string("DELETE FROM vandus WHERE uid = '") + kUidE + "'");
    vault_.insert(c.row);
    const Rows before = tag_lists();
    const auto preview = run_({"--dry-run", "tag-rm", "Ops"});
    EXPECT_EQ(preview.status, 1);
    EXPECT_EQ(preview.out, "");
    EXPECT_NE(preview.err.find(std::string("vandu ") + kUidE), std::string::npos) << preview.err;
    EXPECT_NE(preview.err.find("cannot be read"), std::string::npos) << preview.err;
    EXPECT_EQ(tag_lists(), before);
    EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));

    // The run says how far it got before the same error, and the vault agrees.
    const auto holders = [&] {
      return *vault_.integer(
          R"(SELECT COUNT(*) FROM vandus WHERE tags LIKE '%"Ops"%' OR user_tags LIKE '%"Ops"%')");
    };
    const int64_t held_before = holders();
    const auto real = run_({"tag-rm", "Ops"});
    EXPECT_EQ(real.status, preview.status);
    std::smatch got;
    ASSERT_TRUE(std::regex_match(
        real.err, got,
        std::regex(R"(error: tag-rm stopped after removing #Ops from (\d+) vandu\(s\): (.*\n))")))
        << real.err;
    // The text after the progress prefix is exactly the preview's error.
    EXPECT_EQ("error: " + got[2].str(), preview.err);
    EXPECT_EQ(std::stoll(got[1].str()), held_before - holders());
    EXPECT_EQ(*vault_.text(std::string("SELECT user_tags FROM vandus WHERE uid = '") + kUidE + "'"), held);
    // The real run's audit log is removed so that the next case's preview can again be checked for
    // leaving no log.
    std::filesystem::remove(run_.state_dir() / "audit.log");
  }
}

// A tag held by no item still succeeds and is audited with a count of 0, under its name without
// "#".
TEST_F(TagRmTest, ATagNobodyHoldsReportsZeroAndIsStillAudited) {
  const auto result = run_({"tag-rm", "#nobody"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "removed #nobody from 0 vandu(s)\n");
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0]["uid"], "nobody");
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"changed", 0}}));
}

// The purge grant does not cover tag-rm: the run stops with status 6 before the state folder, and
// so any audit line, exists.
TEST_F(TagRmTest, WithoutAGrantNothingIsSearchedOrAudited) {
  run_.env["VANDU_ALLOW_DELETE"] = std::nullopt;
  run_.env["VANDU_ALLOW_PURGE"] = "1";
  const auto result = run_({"tag-rm", "Ops"});
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir()));
}

// A state folder that cannot exist loses the audit lines silently, and only
// rm, which needs its backup first, refuses to go on.
TEST(UnwritableStateFolder, PurgeAndTagRmSucceedWhileRmDeletesNothing) {
  // A plain file at home/.config makes the state folder impossible to create. Audit lines are then
  // lost without any message, but rm needs its trash backup first, so it fails with status 1.
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = kUidA, .user_tags = std::string(R"(["t"])")});
  vault.insert({.uid = kUidB});
  std::ofstream(run.home() / ".config") << "a file where the folder should be";
  run.env["VANDU_ALLOW_DELETE"] = "1";
  run.env["VANDU_ALLOW_PURGE"] = "1";

  const auto tag_rm = run({"tag-rm", "t"});
  EXPECT_EQ(tag_rm.status, 0) << tag_rm.err;
  EXPECT_EQ(tag_rm.out, "removed #t from 1 vandu(s)\n");
  EXPECT_EQ(tag_rm.err, "");
  const auto rm = run({"rm", kUidA});
  EXPECT_EQ(rm.status, 1);
  EXPECT_EQ(rm.out, "");
  // Only tag-rm's push for A is queued; the failed rm queued nothing.
  EXPECT_EQ(vault.rows("SELECT uid, op FROM pending_ops"), (Rows{{kUidA, "push"}}));
  const auto purge = run({"purge", "--hard", kUidB});
  EXPECT_EQ(purge.status, 0) << purge.err;
  EXPECT_EQ(purge.err, "");
  // The purge of B succeeded without its audit line, leaving A, which rm could not delete.
  EXPECT_EQ(vault.rows("SELECT uid FROM vandus"), (Rows{{kUidA}}));
}

}  // namespace
}  // namespace vandu
