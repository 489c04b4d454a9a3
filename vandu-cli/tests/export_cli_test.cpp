// `export` run as a user would: single blobs, bundles, standard output,
// folders, and every refusal with its status and message.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "util/unicode_case.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VaultFixture;

// The whole file is read in binary. A missing file reads as an empty string, so callers needing to
// tell the two apart must check existence first, as the empty.txt check does.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Attachments are consecutive slices of one blob in manifest order, with sizes 5, 0 and 7
// totalling 12. With blob "HELLO1234567", five.txt is "HELLO", empty.txt is empty and seven.bin is
// "1234567".
constexpr const char* kThreeFiles =
    R"([{"id":"a1","name":"five.txt","size":5},{"id":"a2","name":"empty.txt","size":0},)"
    R"({"id":"a3","name":"seven.bin","size":7}])";

class ExportCli : public ::testing::Test {
 protected:
  // `run_` is declared before `vault_`, so it is constructed first and its app folder exists for
  // the vault; swapping the member order would break this.
  ExportCli() : vault_(run_.app_dir()) {}

  // Binary mode keeps embedded NULs and arbitrary bytes exact.
  void blob(const std::string& key, const std::string& bytes) {
    std::filesystem::create_directories(run_.app_dir() / "blobs");
    std::ofstream(run_.app_dir() / "blobs" / key, std::ios::binary) << bytes;
  }
  // Without `attachments`, the row's manifest is NULL, which the tests treat as a single-file
  // vandu.
  void item(const std::string& uid, const std::string& key, const std::string& bytes,
            std::optional<std::string> attachments = std::nullopt) {
    blob(key, bytes);
    vault_.insert(
        {.uid = uid,
         .blob_key = key,
         .attachments = attachments ? testing::Cell(*attachments) : testing::Cell(testing::Null{})});
  }
  // Paths under the run root. Relative output paths given to vandu also land there, as the
  // "rel.bin" check shows.
  std::filesystem::path out(const std::string& name) const { return run_.root() / name; }

  testing::VanduRun run_;
  VaultFixture vault_;
};

TEST_F(ExportCli, SingleFileToAFileOrStandardOutput) {
  // The explicit length 7 keeps the embedded NUL; a plain literal would stop at it. "single" below
  // is a prefix that resolves to this uid.
  item("single-1", "key-1", std::string("bin\0ary", 7));
  auto result = run_({"export", "single", out("copy.bin").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "wrote 7 bytes to " + out("copy.bin").string() + "\n");
  EXPECT_EQ(read_file(out("copy.bin")), std::string("bin\0ary", 7));

  // With "-", the raw bytes go to standard output even in JSON modes, and bundle options are
  // accepted and ignored for a single file.
  for (const char* mode : {"--json", "--ndjson"}) {
    result = run_({mode, "export", "single-1", "-", "--all", "--attachment", "x"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string("bin\0ary", 7));
  }
  result = run_({"--json", "export", "single-1", "rel.bin"});
  EXPECT_EQ(result.status, 0);
  // The JSON report keeps the path exactly as given, relative here, with sorted keys and two-space
  // indentation.
  EXPECT_EQ(result.out, "{\n  \"bytes\": 7,\n  \"path\": \"rel.bin\"\n}\n");
  EXPECT_EQ(read_file(run_.root() / "rel.bin"), std::string("bin\0ary", 7));
}

TEST_F(ExportCli, ABundleOfThreeWithAll) {
  item("bundle-1", "key-b", "HELLO1234567", kThreeFiles);
  // Missing parent folders of the target are created.
  const auto result = run_({"export", "bundle-1", out("dir/deeper").string(), "--all"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "wrote 3 attachment(s) to " + out("dir/deeper").string() + "\n");
  EXPECT_EQ(read_file(out("dir/deeper/five.txt")), "HELLO");
  ASSERT_TRUE(std::filesystem::exists(out("dir/deeper/empty.txt")));
  EXPECT_EQ(read_file(out("dir/deeper/empty.txt")), "");
  EXPECT_EQ(read_file(out("dir/deeper/seven.bin")), "1234567");

  // With `--all`, "-" is taken as a folder name, not standard output.
  const auto dash = run_({"-q", "export", "bundle-1", "-", "--all"});
  ASSERT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(read_file(run_.root() / "-" / "five.txt"), "HELLO");
}

TEST_F(ExportCli, ABundleNeedsAChoiceAndFindsByIdOrName) {
  item("bundle-2", "key-c", "HELLO1234567", kThreeFiles);
  // Without `--attachment` or `--all`, the bundle is refused with status 2 and no target is
  // created.
  auto result = run_({"export", "bundle-2", out("x").string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("vandu is a bundle of 3 files; pass --attachment <name|id> or --all <dir>"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(out("x")));

  result = run_({"export", "bundle-2", "-", "--attachment", "a3"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "1234567");
  result = run_({"export", "bundle-2", out("named").string(), "--attachment", "five.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "wrote 5 bytes to " + out("named").string() + "\n");
  EXPECT_EQ(read_file(out("named")), "HELLO");

  // Name lookup is case-sensitive: a differently cased name is "not found", with status 4.
  result = run_({"export", "bundle-2", "-", "--attachment", "FIVE.TXT"});
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("no attachment 'FIVE.TXT' on this vandu"), std::string::npos) << result.err;
}

TEST_F(ExportCli, ABlobShorterThanTheManifest) {
  // The blob has only 7 of the 12 bytes. five.txt (5) and empty.txt (0) fit; seven.bin needs 7
  // bytes at offset 5 but only 2 remain, so export stops there with status 1. The files already
  // written stay on disk.
  item("short-1", "key-s", "HELLO12", kThreeFiles);
  auto result = run_({"export", "short-1", out("partial").string(), "--all"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("bundle manifest does not match blob"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(out("partial/five.txt")), "HELLO");
  EXPECT_TRUE(std::filesystem::exists(out("partial/empty.txt")));
  EXPECT_FALSE(std::filesystem::exists(out("partial/seven.bin")));

  // A single attachment wholly inside the short blob still exports; a3 does not.
  result = run_({"export", "short-1", "-", "--attachment", "a1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "HELLO");
  result = run_({"export", "short-1", "-", "--attachment", "a3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
}

TEST_F(ExportCli, StoredNamesNeverLeaveTheTargetFolder) {
  // Every stored name is cut down to its last plain component. The bytes are given out in id
  // order, so id 1 gets "a" through id 6 getting "f".
  item("evil-1", "key-e", "abcdef",
       R"([{"id":"1","name":"../../x.txt","size":1},{"id":"2","name":"/tmp/abs.txt","size":1},)"
       R"({"id":"3","name":"..\\..\\win.txt","size":1},{"id":"4","name":"..","size":1},)"
       R"({"id":"5","name":"C:drive.txt","size":1},{"id":"6","name":"","size":1}])");
  const auto target = out("a/b/target");
  const auto result = run_({"export", "evil-1", target.string(), "--all"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(target / "x.txt"), "a");
  EXPECT_EQ(read_file(target / "abs.txt"), "b");
  EXPECT_EQ(read_file(target / "win.txt"), "c");
  EXPECT_EQ(read_file(target / "drive.txt"), "e");
  // "..", then "": both named "file", the second in its numbered form.
  EXPECT_EQ(read_file(target / "file"), "d");
  EXPECT_EQ(read_file(target / "file (2)"), "f");
  EXPECT_FALSE(std::filesystem::exists(out("a/x.txt")));
  EXPECT_FALSE(std::filesystem::exists(out("x.txt")));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out("a")))
    files += entry.is_regular_file();
  // Six attachments give exactly six regular files, all under the target.
  EXPECT_EQ(files, 6u);
}

TEST_F(ExportCli, CollidingNamesAreNumberedAndNothingIsOverwritten) {
  // Collisions are numbered before the extension, starting at 2. a.txt, dir/a.txt and a.txt again
  // become a.txt, "a (2).txt" and "a (3).txt". Dot and dot-dot both become "file" and "file (2)".
  // A leading dot is kept, and the existing old.txt is kept while the new one becomes "old
  // (2).txt".
  item("same-1", "key-n", "abcdefg",
       R"([{"id":"1","name":"a.txt","size":1},{"id":"2","name":"dir/a.txt","size":1},)"
       R"({"id":"3","name":"a.txt","size":1},{"id":"4","name":".","size":1},{"id":"5","name":"..","size":1},)"
       R"({"id":"6","name":".profile","size":1},{"id":"7","name":"old.txt","size":1}])");
  const auto target = out("t");
  std::filesystem::create_directories(target);
  std::ofstream(target / "old.txt") << "mine";
  const auto result = run_({"export", "same-1", target.string(), "--all"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "wrote 7 attachment(s) to " + target.string() + "\n");
  const std::pair<const char*, const char*> expected[] = {
      {"a.txt", "a"},    {"a (2).txt", "b"}, {"a (3).txt", "c"},   {"file", "d"},
      {"file (2)", "e"}, {".profile", "f"},  {"old (2).txt", "g"}, {"old.txt", "mine"},
  };
  for (const auto& [name, bytes] : expected) EXPECT_EQ(read_file(target / name), bytes) << name;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(target)) files += entry.is_regular_file();
  // Eight files: the seven written plus the pre-existing old.txt.
  EXPECT_EQ(files, std::size(expected));
}

// Names of every sort that collide or that some system would not take as a
// plain file: each attachment lands in a file of its own inside the folder,
// whatever already stands there (files, folders, links to either, dangling
// links), nothing outside it changes, and the report counts what was written.
TEST_F(ExportCli, EveryAttachmentGetsAFileOfItsOwn) {
  const std::vector<std::string> names = {"Report.pdf",
                                          "report.PDF",
                                          "report.pdf",
                                          "x/report.pdf",
                                          "y\\report.pdf",
                                          ".",
                                          "..",
                                          "",
                                          "CON",
                                          "con.txt",
                                          "ab:c.txt",
                                          "q?.txt",
                                          "dots...",
                                          std::string(300, 'L') + ".txt",
                                          std::string(300, 'L') + ".txt",
                                          "taken.txt",
                                          "folder",
                                          "link-to-file",
                                          "link-to-folder",
                                          "dangling",
                                          "\u00C9t\u00E9.txt",
                                          "\u00E9T\u00C9.txt"};
  nlohmann::json manifest = nlohmann::json::array();
  std::string blob_bytes;
  // Each attachment is one byte, 'A' plus its index, so a file's content names its source. Index
  // 8, "CON", holds 'I', and index 12, "dots...", holds 'M'.
  for (std::size_t i = 0; i < names.size(); ++i) {
    manifest.push_back({{"id", std::to_string(i)}, {"name", names[i]}, {"size", 1}});
    blob_bytes += static_cast<char>('A' + i);
  }
  item("names-1", "key-names", blob_bytes, manifest.dump());
  const auto target = out("names");
  const auto outside = out("outside");
  // The target already holds a folder, a file, and links to a file, to a folder and to nothing,
  // each sharing a name with an attachment.
  std::filesystem::create_directories(target / "folder");
  std::filesystem::create_directories(outside);
  std::ofstream(target / "taken.txt") << "mine";
  std::ofstream(outside / "victim") << "keep";
  std::filesystem::create_symlink(outside / "victim", target / "link-to-file");
  std::filesystem::create_symlink(outside, target / "link-to-folder");
  std::filesystem::create_symlink(outside / "nothing", target / "dangling");

  const auto result = run_({"--json", "export", "names-1", target.string(), "--all"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The report counts all 22 attachments.
  EXPECT_EQ(nlohmann::json::parse(result.out)["attachments"], names.size());
  // Every byte of the blob is in exactly one new regular file, no two of
  // whose names differ only in letter case.
  std::string found;
  std::set<std::string> folded;
  for (const auto& entry : std::filesystem::directory_iterator(target)) {
    // `is_regular_file` follows links, so the symlink check is needed to keep link-to-file from
    // counting as a written file.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    const std::string name = entry.path().filename().string();
    // This caps names at 255 bytes; the two 300-letter names must be shortened and still differ.
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_EQ(name.find_first_of("<>:\"|?*\\"), std::string::npos) << name;
    EXPECT_NE(name.back(), '.') << name;
    // Lowercased names must all be distinct, so no two outputs differ only in letter case.
    EXPECT_TRUE(folded.insert(unicode_lower(name)).second) << name;
    if (name != "taken.txt") found += read_file(entry.path());
  }
  // The blob bytes run in ascending order from 'A', so the sorted contents equal them only if
  // every byte was written exactly once.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, blob_bytes);
  EXPECT_EQ(read_file(target / "taken.txt"), "mine");
  EXPECT_EQ(read_file(outside / "victim"), "keep");
  // Only the victim file is left outside: nothing was written through the links, and the dangling
  // link's target was not created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1);
  EXPECT_TRUE(std::filesystem::is_empty(target / "folder"));
  // Names Windows reads as devices or streams are written plainly.
  EXPECT_EQ(read_file(target / "_CON"), "I");
  EXPECT_EQ(read_file(target / "_con.txt"), "J");
  EXPECT_EQ(read_file(target / "ab_c.txt"), "K");
  EXPECT_EQ(read_file(target / "dots___"), "M");
}

TEST_F(ExportCli, SymbolicLinksAreNeverFollowed) {
  // victim.txt is a link to a file outside, and "two" is a dangling link. The attachments are
  // written beside them as numbered names instead of through them.
  item("link-1", "key-l", "xy",
       R"([{"id":"1","name":"victim.txt","size":1},{"id":"2","name":"two","size":1}])");
  item("link-2", "key-m", "single");
  const auto outside = out("outside.txt");
  std::ofstream(outside) << "keep";
  const auto target = out("links");
  std::filesystem::create_directories(target);
  std::filesystem::create_symlink(outside, target / "victim.txt");
  std::filesystem::create_symlink(out("dangling"), target / "two");
  auto result = run_({"export", "link-1", target.string(), "--all"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(outside), "keep");
  EXPECT_FALSE(std::filesystem::exists(out("dangling")));
  EXPECT_EQ(read_file(target / "victim (2).txt"), "x");
  EXPECT_EQ(read_file(target / "two (2)"), "y");

  // A single file to a path that is a link: refused, the link's target kept.
  std::filesystem::create_symlink(outside, out("alias.bin"));
  // A single-file target that is a link fails with status 1 and a "writing <path>: " message; the
  // linked file is unchanged.
  result = run_({"export", "link-2", out("alias.bin").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("writing " + out("alias.bin").string() + ": "), std::string::npos) << result.err;
  EXPECT_EQ(read_file(outside), "keep");
}

TEST_F(ExportCli, NamesThatHideOrReorderTextAreWrittenPlainly) {
  // Each of the escaped characters becomes one underscore. The second name's last escape is a JSON
  // escape, decoded by the manifest reader, giving "a_b_.txt".
  item("rtl-1", "key-r", "ab",
       "[{\"id\":\"1\",\"name\":\"\u202Egpj.exe\",\"size\":1},"
       "{\"id\":\"2\",\"name\":\"a\u200Bb\\u0007.txt\",\"size\":1}]");
  const auto target = out("plain");
  const auto result = run_({"export", "rtl-1", target.string(), "--all"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(target / "_gpj.exe"), "a");
  EXPECT_EQ(read_file(target / "a_b_.txt"), "b");
}

TEST_F(ExportCli, BlobKeysThatAreNotPlainNamesReadNothing) {
  // A file beside the blob folder that a crafted key would reach.
  std::ofstream(run_.app_dir() / "outside.txt") << "secret";
  blob("inner", "inside");
  std::filesystem::create_directories(run_.app_dir() / "blobs" / "sub");
  std::ofstream(run_.app_dir() / "blobs" / "sub" / "f") << "nested";
  int n = 0;
  for (const std::string key :
       {"../outside.txt", "..", ".", "", "sub/f", "sub\\f", "C:inner", "/etc/hostname"}) {
    const std::string uid = "key-" + std::to_string(n++);
    vault_.insert({.uid = uid, .blob_key = key});
    const auto result = run_({"export", uid, "-"});
    // Every crafted key fails exactly like an uncached blob: status 1, nothing written.
    EXPECT_EQ(result.status, 1) << key;
    EXPECT_EQ(result.out, "") << key;
    EXPECT_NE(result.err.find(
                  "blob is not cached locally yet \xE2\x80\x94 open the vandu in the app to download it"),
              std::string::npos)
        << key << ": " << result.err;
  }
}

TEST_F(ExportCli, RefusalsAndFailures) {
  vault_.insert({.uid = "noblob-1"});
  vault_.insert({.uid = "missing-1", .blob_key = std::string("not-there")});
  // `item` writes a file, so the blob is replaced by a folder to make the read fail with the
  // system's "Is a directory".
  item("dir-1", "dirkey", "");
  std::filesystem::remove(run_.app_dir() / "blobs" / "dirkey");
  std::filesystem::create_directories(run_.app_dir() / "blobs" / "dirkey");
  item("ok-1", "okkey", "data");

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string blobs = (run_.app_dir() / "blobs").string();
  // Uids are given as prefixes. An unknown prefix is status 4, and a blob or output path failure
  // is status 1, with the system's reason after the path.
  const std::vector<Case> cases = {
      {{"export", "noblob", "-"}, 1, "this vandu has no blob to export"},
      {{"export", "missing", "-"}, 1, "blob is not cached locally yet"},
      {{"export", "zzz", "-"}, 4, "no vandu matching 'zzz'"},
      {{"export", "dir-1", "-"}, 1, "reading " + blobs + "/dirkey: Is a directory"},
      {{"export", "ok-1", out("no/such/dir/f").string()},
       1,
       "writing " + out("no/such/dir/f").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto result = run_(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1] << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args[1] << ": " << result.err;
    // No failure case writes anything to standard output.
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace vandu
