// config.json reading and the folder rules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/config.h"
#include "temp_dir.h"
#include "util/json_reader.h"
#include "vault/folders.h"

namespace vandu {
namespace {

// One row of the parse table. The two capability flags are compared only when `parses` is true; a
// refused text is expected to grant nothing.
struct ConfigCase {
  const char* text;
  bool parses;
  bool allow_delete;
  bool allow_purge;
};

// Capabilities come either as an object of named booleans or as a positional array. A positional
// array is read as delete first, then purge, as `[true]` granting only delete shows. A top-level
// array holds that value as its first element; `[]` parses and grants nothing. The refusals cover:
// non-boolean values; a repeated capabilities member or a repeated key inside it; bytes before the
// opening brace; trailing text or a second document; a three-element array; null; a trailing
// comma; a bare string; empty text; and an invalid byte even inside an unrelated string.
TEST(ParseConfig, ObjectAndArrayFormsAndEveryRefusal) {
  const ConfigCase cases[] = {
      {"{}", true, false, false},
      {R"({"capabilities":{"allow_delete":true}})", true, true, false},
      {R"({"capabilities":{"allow_purge":true,"allow_delete":false}})", true, false, true},
      {R"( {"other":[1,{"x":2}],"capabilities":{"allow_delete":true,"note":"hi"}} )", true, true, false},
      {R"({"capabilities":[true,true]})", true, true, true},
      {R"({"capabilities":[true]})", true, true, false},
      {R"([[false,true]])", true, false, true},
      {R"([{"allow_delete":true}])", true, true, false},
      {R"([])", true, false, false},
      {"{\"capabilities\":{\"allow_delete\":true}}\n\r\t ", true, true, false},
      {R"({"other":1,"other":2})", true, false, false},  // repeats of skipped members do no harm
      // Everything below grants nothing.
      {R"({"capabilities":{"allow_delete":"true"}})", false, false, false},
      {R"({"capabilities":{"allow_delete":1}})", false, false, false},
      {R"({"capabilities":{"allow_delete":null}})", false, false, false},
      {R"({"capabilities":{"allow_delete":true},"capabilities":{"allow_delete":true}})", false, false, false},
      {R"({"capabilities":{"allow_delete":true,"allow_delete":true}})", false, false, false},
      {"\xEF\xBB\xBF{\"capabilities\":{\"allow_delete\":true}}", false, false, false},
      {R"({"capabilities":{"allow_delete":true}} x)", false, false, false},
      {R"({"capabilities":{"allow_delete":true}}{})", false, false, false},
      {R"({"capabilities":[true,true,true]})", false, false, false},
      {R"({"capabilities":null})", false, false, false},
      {R"({"capabilities":{"allow_delete":true},})", false, false, false},
      {R"("capabilities")", false, false, false},
      {"", false, false, false},
      {"{\"capabilities\":{\"allow_delete\":true},\"n\":\"\xFF\"}", false, false, false},
  };
  // ASSERT on the parse outcome stops the test at the first mismatched row, so flag checks never
  // run against an unexpected result.
  for (const ConfigCase& c : cases) {
    const auto config = parse_config(c.text);
    ASSERT_EQ(config.has_value(), c.parses) << c.text;
    if (!config) continue;
    EXPECT_EQ(config->capabilities.allow_delete, c.allow_delete) << c.text;
    EXPECT_EQ(config->capabilities.allow_purge, c.allow_purge) << c.text;
  }
}

TEST(JsonReader, StringsAndNumbers) {
  // The inputs are: escapes including a surrogate pair; the largest uint64 and one past it; a
  // negative integer; and 2.0, which has an integral value but is written with a fraction.
  const auto value =
      parse_json_strict(R"(["a\u00e9\ud83d\ude00\n", 18446744073709551615, 18446744073709551616, -1, 2.0])");
  ASSERT_TRUE(value.has_value());
  // The surrogate pair must join into one four-byte sequence, not two separate three-byte ones.
  EXPECT_EQ(value->elements[0].string, "a\xC3\xA9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(value->elements[1].unsigned_value, UINT64_MAX);
  // One past the uint64 maximum overflows, so there is no unsigned value rather than a wrapped
  // one.
  EXPECT_FALSE(value->elements[2].unsigned_value.has_value());
  // Negative numbers never get an unsigned value.
  EXPECT_FALSE(value->elements[3].unsigned_value.has_value());
  EXPECT_FALSE(value->elements[4].is_integer);
  // The rejects are: a lone high surrogate; a lone low surrogate; a raw tab inside a string; a
  // leading zero; a dot with no digits; a bare minus; a truncated literal; a trailing comma; a
  // missing colon; and an unknown escape.
  for (const char* bad : {R"(["\ud800"])", R"(["\udc00x"])", "[\"a\tb\"]", "[01]", "[1.]", "[-]", "[tru]",
                          "[1,]", "{\"a\" 1}", "[\"\\x\"]"})
    EXPECT_FALSE(parse_json_strict(bad).has_value()) << bad;
  // Each `[` adds one nesting level, so exactly `kJsonMaxDepth` levels are accepted and one more
  // is refused.
  EXPECT_FALSE(parse_json_strict(std::string(kJsonMaxDepth + 1, '[') + std::string(kJsonMaxDepth + 1, ']')));
  EXPECT_TRUE(parse_json_strict(std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']')));
}

// These tests change the process environment; each gtest case runs in its own process under CTest.
class FoldersTest : public ::testing::Test {
 protected:
  // Clearing both overrides and pointing HOME at a fresh temporary folder makes `HOME/.config` the
  // starting rule for every test. `home_` is constructed before SetUp runs, so its path is ready
  // here.
  void SetUp() override {
    unsetenv("VANDU_APP_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home_.path().c_str(), 1);
  }
  testsupport::TempDir home_;
};

// Precedence shown by the steps: a non-empty, valid `VANDU_APP_DIR` is used verbatim. Otherwise an
// absolute `XDG_CONFIG_HOME` plus "vandu" is used, else `HOME/.config/vandu`. `state_dir` follows
// only the XDG/HOME rules, with "vandu-cli" appended.
TEST_F(FoldersTest, AppDirRules) {
  EXPECT_EQ(*app_dir(), home_.path() / ".config" / "vandu");
  setenv("XDG_CONFIG_HOME", "relative/xdg", 1);  // not absolute: ignored
  EXPECT_EQ(*app_dir(), home_.path() / ".config" / "vandu");
  setenv("XDG_CONFIG_HOME", "/x/y", 1);
  EXPECT_EQ(*app_dir(), std::filesystem::path("/x/y/vandu"));
  EXPECT_EQ(*state_dir(), std::filesystem::path("/x/y/vandu-cli"));
  setenv("VANDU_APP_DIR", " rel dir ", 1);  // unchanged: not trimmed, stays relative
  EXPECT_EQ(*app_dir(), std::filesystem::path(" rel dir "));
  EXPECT_EQ(*state_dir(), std::filesystem::path("/x/y/vandu-cli"));
  // An empty value counts as unset and falls through to the XDG rule.
  setenv("VANDU_APP_DIR", "", 1);
  EXPECT_EQ(*app_dir(), std::filesystem::path("/x/y/vandu"));
  setenv("VANDU_APP_DIR", "\xFF", 1);  // not valid Unicode: as if unset
  EXPECT_EQ(*app_dir(), std::filesystem::path("/x/y/vandu"));
}

// With HOME unset and both overrides cleared by SetUp, every resolver reports an error, but
// `db_exists` and `load_config` degrade to "no" and to no capabilities instead of failing. The
// override still resolves without HOME.
TEST_F(FoldersTest, NothingToResolveFrom) {
  unsetenv("HOME");
  EXPECT_EQ(app_dir().error().display(), "could not resolve the app data directory");
  EXPECT_EQ(state_dir().error().display(), "could not resolve a config directory");
  EXPECT_EQ(trash_dir().error().display(), "could not resolve a config directory");
  EXPECT_EQ(ensure_state_dir().error().exit_status(), 1);
  EXPECT_FALSE(db_exists());
  EXPECT_FALSE(home_dir().has_value());
  const Capabilities caps = load_config();
  EXPECT_FALSE(caps.allow_delete || caps.allow_purge);
  setenv("VANDU_APP_DIR", "/somewhere", 1);
  EXPECT_EQ(*app_dir(), std::filesystem::path("/somewhere"));
}

// `blob_path` nests two results: the outer one resolves the folder, and the inner optional is
// empty for a key that is not a plain file name. The rejected keys are: empty; dot; dot-dot;
// either slash; a drive-style colon; and an absolute path.
TEST_F(FoldersTest, BlobPathTakesOnlyPlainNames) {
  setenv("VANDU_APP_DIR", "/app", 1);
  EXPECT_EQ(**blob_path("k-1.bin"), std::filesystem::path("/app/blobs/k-1.bin"));
  for (const char* key : {"", ".", "..", "a/b", "..\\x", "c:x", "/etc/passwd"})
    EXPECT_FALSE(blob_path(key)->has_value()) << key;
}

// A second call on an existing folder must also succeed. A regular file standing where the XDG
// folder should be makes creation fail with a "creating <path>: " message followed by the system's
// reason.
TEST_F(FoldersTest, EnsureStateDirCreatesAndReportsFailure) {
  EXPECT_EQ(*ensure_state_dir(), home_.path() / ".config" / "vandu-cli");
  EXPECT_TRUE(std::filesystem::is_directory(home_.path() / ".config" / "vandu-cli"));
  EXPECT_TRUE(ensure_state_dir().ok());  // existing folder is fine
  testsupport::TempDir other;
  other.write("cfg", "a file where a folder should be");
  setenv("XDG_CONFIG_HOME", (other.path() / "cfg").c_str(), 1);
  const auto failed = ensure_state_dir();
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().display().starts_with("creating " +
                                                   (other.path() / "cfg" / "vandu-cli").string() + ": "))
      << failed.error().display();
}

// The config is read only from the state folder. A config.json under `VANDU_APP_DIR` is ignored,
// and a folder at the config path yields the default, which grants nothing, instead of an error.
TEST_F(FoldersTest, LoadConfigReadsTheStateFolderOnly) {
  EXPECT_FALSE(load_config().allow_delete);
  testsupport::TempDir app;
  app.write("config.json", R"({"capabilities":{"allow_delete":true}})");
  setenv("VANDU_APP_DIR", app.path().c_str(), 1);  // does not move the config
  EXPECT_FALSE(load_config().allow_delete);
  home_.write(".config/vandu-cli/config.json",
              R"({"capabilities":{"allow_delete":true,"allow_purge":true}})");
  EXPECT_TRUE(load_config().allow_delete);
  EXPECT_TRUE(load_config().allow_purge);
  std::filesystem::remove(home_.path() / ".config/vandu-cli/config.json");
  std::filesystem::create_directories(home_.path() / ".config/vandu-cli/config.json");  // unreadable as text
  EXPECT_FALSE(load_config().allow_delete);
}

// Only the name is checked: even a directory called vandus.db counts as the database existing.
TEST_F(FoldersTest, DbExistsCountsAnythingOfThatName) {
  testsupport::TempDir app;
  setenv("VANDU_APP_DIR", app.path().c_str(), 1);
  EXPECT_FALSE(db_exists());
  std::filesystem::create_directories(app.path() / "vandus.db");
  EXPECT_TRUE(db_exists());
}

}  // namespace
}  // namespace vandu
