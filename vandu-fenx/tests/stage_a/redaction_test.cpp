#include "stage_a/redaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

fenx::SecretMatch secret_at(size_t start, size_t end, std::string_view name) {
  fenx::SecretMatch match;
  match.name = name;
  match.kind = "api_key";
  match.start = start;
  match.end = end;
  match.confidence = 0.97f;
  return match;
}

TEST(RedactText, WithoutMatchesTheTextIsCopied) {
  EXPECT_EQ(fenx::redact_text("token here\r\n", {}), "token here\r\n");
}

TEST(RedactText, MasksKeepFourCharactersAndTheDetectorName) {
  std::string text = "key=ghp_abcdefghijklmnopqrstuv end";
  EXPECT_EQ(fenx::redact_text(text, {secret_at(4, 30, "github_token")}), "key=ghp_•••• [github_token] end");
}

// Only a published prefix may stay readable; a value found by its key word
// or its surroundings shows none of its characters.
TEST(RedactText, MasksShowNoMoreThanThePublishedPrefix) {
  struct Case {
    std::string text;
    std::string name;
    std::string masked;
  };
  const Case cases[] = {
      {"S3cret!pass", "password_assignment", "•••• [password_assignment]"},
      {"hunter2Xk9pLm4Q", "assigned_secret", "•••• [assigned_secret]"},
      {"q7Hn2xK9vB4mZ1pW8rT3yL6cF0dJ5sGa2eUo9iXk", "high_entropy_token", "•••• [high_entropy_token]"},
      {"8f3kQ2mZ9xLp4TbV7wYc1Rn", "bearer_token", "•••• [bearer_token]"},
      {"s3cr3t", "url_password", "•••• [url_password]"},
      {"SKa1b2c3d4", "twilio_key", "SK•••• [twilio_key]"},
      {"SG.abc.def", "sendgrid_key", "SG.•••• [sendgrid_key]"},
      {"eyJhbGciOi", "jwt", "eyJ•••• [jwt]"},
      {"-----BEGIN X PRIVATE KEY-----", "private_key_pem", "----•••• [private_key_pem]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenx::redact_text(c.text, {secret_at(0, c.text.size(), c.name)}), c.masked) << c.name;
    EXPECT_EQ(fenx::secret_mask(c.text, c.name), c.masked) << c.name;
  }
}

TEST(RedactText, OverlappingAndOverrunningMatchesAreSkipped) {
  std::string text = "aaaaaaaa bbbbbbbb cccc";
  auto masked = fenx::redact_text(text, {secret_at(0, 8, "one"), secret_at(4, 12, "overlap"),
                                         secret_at(9, 17, "two"), secret_at(18, 40, "past")});
  EXPECT_EQ(masked, "aaaa•••• [one] bbbb•••• [two] cccc");
}

TEST(RedactText, ShortAndMultiByteSpansCountCharactersNotBytes) {
  // "é" is two bytes; the mask keeps four characters, not four bytes.
  std::string text = "x éééééé y ab z";
  EXPECT_EQ(fenx::redact_text(text, {secret_at(2, 14, "multi"), secret_at(17, 19, "short")}),
            "x éééé•••• [multi] y ab•••• [short] z");
}

TEST(RedactText, AdjacentMatchesAreBothMasked) {
  EXPECT_EQ(fenx::redact_text("abcdefgh", {secret_at(0, 4, "a"), secret_at(4, 8, "b")}),
            "abcd•••• [a]efgh•••• [b]");
}

TEST(PreviewLine, SkipsBlankLinesAndTrims) {
  struct Case {
    const char* text;
    const char* preview;
  } cases[] = {
      {"", ""},
      {"  \t \r\n\n \xC2\xA0\n", ""},
      {"\r\n   \r\n  first line  \r\nsecond", "first line"},
      {"\n\nlast line without feed", "last line without feed"},
      {"only\r", "only"},
      {"\xE3\x80\x80wide space\xE3\x80\x80\nnext", "wide space"},
  };
  for (const auto& c : cases) EXPECT_EQ(fenx::preview_line(c.text), c.preview) << c.text;
}

TEST(PreviewLine, EllipsisOnlyPastEightyCharacters) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "ä";  // two bytes each: characters, not bytes, count
  EXPECT_EQ(fenx::preview_line(eighty), eighty);
  EXPECT_EQ(fenx::preview_line("\n" + eighty + "x\nmore"), eighty + "…");
  std::string ascii(80, 'a');
  EXPECT_EQ(fenx::preview_line(ascii + "   "), ascii);
}

}  // namespace
