#include "stage_a/secrets_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ValueCase {
  std::string value;
  bool expected;
};

// Every kind of stand-in, each where its mark is the value's first byte,
// its last, or inside it, and in either letter case; then values that hold
// the bytes those kinds are made of and are none of them.
TEST(SecretValues, PlaceholderValuesOfEveryKind) {
  const std::vector<ValueCase> cases = {
      // Mask characters alone, and runs of them inside a value.
      {"********", true},
      {"x.x-x_x?#", true},
      {"____", true},
      {"ab12XXXXcd", true},
      {"sk_live_xxxx", true},
      {"****Zq8m", true},
      {"Zq8m\u2022\u2022", true},
      {"Zq8mxXxX", false},  // changes case: no run
      {"Zq8mxxx9", false},
      {"Zq8m\u2022x", false},
      // Look-ups.
      {"${DB_PASSWORD}", true},
      {"pre$(cat /run/pw)", true},
      {"{{ vault.token }}", true},
      {"%API_KEY%", true},
      {"$TOKEN", true},
      {"$db_pass", true},
      {"$DbPass9", false},  // a mixed-case run after "$": a password
      {"os.environ", true},
      {"process.env.X", true},
      {"getenv(\"K\")", true},
      {"ENV[\"K\"]", true},
      {"System.getenv", true},
      {"pwsh$env:TOKEN", true},
      {"%Zq8m", false},
      {"Zq8m$a9", false},
      {"Zq{8m", false},
      {"aGetenv", false},  // the marker's case counts
      // Dotted names in code.
      {"config.db.password", true},
      {"self.password", true},
      {"settings.SECRET_KEY", true},
      {"ya29.a0Af9", false},  // a digit: a token
      {"trailing.", false},
      {".leading", false},
      {"one.two-three", false},
      // The documented example word, in any case, anywhere.
      {"AKIAIOSFODNN7EXAMPLE", true},
      {"example", true},
      {"Zq8mExAmPle9", true},
      {"exampl3Zq8m", false},
      {"Zq8mexampl", false},
      // Placeholder words, at the start, inside and at the end, any case.
      {"changeme", true},
      {"CHANGE_ME", true},
      {"Zq8mChangeMe", true},
      {"your_password_here", true},
      {"YOUR-TOKEN", true},
      {"abYourPass1", true},
      {"yourtoken", true},
      {"yourkey", true},
      {"YourSecret9", true},
      {"placeholder1", true},
      {"[REDACTED]", true},
      {"replace_me", true},
      {"ReplaceMe9", true},
      {"dummy-9", true},
      {"insert_key", true},
      {"chang3me", false},
      {"you_r", false},
      {"Zq8mdumm", false},
      {"insert-key", false},
      {"replac", false},
      // Shapes around the value.
      {"", true},
      {"<token>", true},
      {"<Zq8m", true},
      {"Zq8m>", true},
      {"{password}", true},
      {"{cipher}AQA9xk", true},
      {"!vault", true},
      {"%env(DB_PASS)%", true},
      // Values that hold the kinds' bytes and are secrets.
      {"Ab12cd34", false},
      {"Zq8m.P2xL9", false},
      {"gX7$kq{2[e", false},
      {"Tundra-Walrus.8841", false},
      {"\u00e9t\u00e9-Zq8m", false},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(fenx::is_placeholder_value(c.value), c.expected) << c.value;
  }
}

// A password counts its characters, not its bytes: six characters of
// another script are long enough, five are not, however many bytes they
// take.
TEST(SecretValues, PasswordLengthInCharacters) {
  const std::vector<ValueCase> cases = {
      {"Zq8mP2", true},
      {"Zq8mP", false},
      {"\u00e9\u00e9\u00e9\u00e9\u00e91", true},  // six characters, eleven bytes
      {"\u00e9\u00e9\u00e9\u00e91", false},       // five characters, nine bytes
      {"\u4e2d\u6587\u5bc6\u78011", false},       // five characters, thirteen bytes
      {"\u4e2d\u6587\u5bc6\u7801\u5b571", true},  // six characters
      {"\xf0\x9f\x94\x91\xf0\x9f\x94\x91"
       "ab1",
       false},  // two emoji, three letters: five
      {"\xf0\x9f\x94\x91\xf0\x9f\x94\x91"
       "ab12",
       true},
      {"\x80\x80\x80\x80\x80"
       "a1",
       false},                                          // stray continuation bytes start nothing
      {"password", false},                              // letters alone
      {"123456", false},                                // no letter
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", false},  // no digit or symbol
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(fenx::looks_like_password(c.value), c.expected) << c.value;
  }
}

}  // namespace
