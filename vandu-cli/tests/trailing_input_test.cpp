// JSON input ends with its value: anything after it but white space, a NUL
// byte included, makes the input invalid, in the strict reader and in import.
#include <gtest/gtest.h>

#include "util/json_reader.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using namespace std::string_literals;

TEST(StrictReader, RefusesAnythingButWhiteSpaceAfterTheValue) {
  EXPECT_TRUE(parse_json_strict(" {\"a\":1} \n\t"));
  for (const std::string& bad : {"{\"a\":1}\0"s, "{\"a\":1} \0 x"s, "{\"a\":1} x"s, "[1] [2]"s, "\0[1]"s})
    EXPECT_FALSE(parse_json_strict(bad).has_value()) << bad.size();
}

TEST(ImportInput, ANulByteAfterTheValueIsAnInvalidLine) {
  testing::VanduRun run;
  testing::VaultFixture vault(run.app_dir());
  for (const std::string& line : {"{\"content\":\"c\"} \0 x\n"s, "{\"content\":\"c\"}\0\n"s}) {
    const auto result = run({"import", "-"}, line);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(
        result.err.starts_with("error: import stopped at line 1; 0 vandus from the lines before it were "
                               "saved: line 1: invalid JSON"))
        << result.err;
  }
  EXPECT_EQ(vault.count("vandus"), 0);
  // The same line without the NUL and its garbage is a good line.
  EXPECT_EQ(run({"import", "-"}, "{\"content\":\"c\"}  \n").status, 0);
  EXPECT_EQ(vault.count("vandus"), 1);
}

}  // namespace
}  // namespace vandu
