// Stored text that holds control characters reaches a person's terminal
// visibly and harmlessly; JSON output keeps the text as stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/terminal_text.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using namespace std::string_literals;
using testing::VanduRun;
using testing::VaultFixture;

TEST(TerminalSafe, ControlCharactersBecomeVisible) {
  struct Case {
    std::string text;
    std::string line;  // terminal_safe
    std::string body;  // terminal_safe_body
  };
  const Case cases[] = {
      {"plain caf\xC3\xA9 \xE2\x98\x85", "plain caf\xC3\xA9 \xE2\x98\x85", "plain caf\xC3\xA9 \xE2\x98\x85"},
      {"\x1b]52;c;aGk=\x07\x1b[2J", "\\x1b]52;c;aGk=\\x07\\x1b[2J", "\\x1b]52;c;aGk=\\x07\\x1b[2J"},
      {"a\tb\nc", "a\\x09b\\x0ac", "a\tb\nc"},
      {"one\r\ntwo\rover", "one\\x0d\\x0atwo\\x0dover", "one\r\ntwo\\x0dover"},
      {"nul\0del\x7f"s, "nul\\x00del\\x7f", "nul\\x00del\\x7f"},
      {"c1 \xC2\x9B"
       "31m \xC2\x85",
       "c1 \\x9b31m \\x85", "c1 \\x9b31m \\x85"},                                   // U+009B CSI, U+0085 NEL
      {"\xC2\xA0nbsp \xC2\xBF", "\xC2\xA0nbsp \xC2\xBF", "\xC2\xA0nbsp \xC2\xBF"},  // not controls
      {"raw \x9b byte \xff", "raw \\x9b byte \xff", "raw \\x9b byte \xff"},  // an 8-bit C1 outside UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_safe(c.text), c.line) << c.text;
    EXPECT_EQ(terminal_safe_body(c.text), c.body) << c.text;
  }
}

bool has_raw_control(const std::string& text, bool body) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    const bool layout = c == '\n' || (body && (c == '\t' || crlf));
    if ((c < 0x20 && !layout) || c == 0x7f) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9f)
      return true;
  }
  return false;
}

TEST(TerminalSafeCli, StoredEscapesNeverReachTheTerminal) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  const std::string attack = "\x1b]52;c;cm0gLXJmIH4=\x07\x1b[2J";
  vault.insert({.uid = "0190f3c2-evil",
                .kind = "str\x1b[31m"s,
                .filename = "f\x1b[1A.txt"s,
                .tags = "[\"\\u001b[5m\"]"s,
                .user_tags = "[\"w\\u009b1m\"]"s,
                .title = "Invoice " + attack,
                .note = "note\x07"s,
                .content = "body line\n\tindented " + attack + "\r\nend\xC2\x9b"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"search", "invoice"}, {"get", "0190f3c2-evil"}, {"tags"}}) {
    const auto result = run(args);
    ASSERT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_FALSE(has_raw_control(result.out, args[0] == "get")) << args[0] << ": " << result.out;
  }
  EXPECT_NE(run({"get", "0190f3c2-evil"})
                .out.find("\n\tindented \\x1b]52;c;cm0gLXJmIH4=\\x07\\x1b[2J\r\nend\\x9b\n"),
            std::string::npos);
  EXPECT_NE(run({"list"}).out.find("Invoice \\x1b]52;c;cm0gLXJmIH4=\\x07\\x1b[2J  #w\\x9b1m #\\x1b[5m"),
            std::string::npos);

  // JSON keeps the stored text: its escapes are the JSON reader's business.
  const auto json = run({"--json", "get", "0190f3c2-evil"});
  ASSERT_EQ(json.status, 0);
  EXPECT_EQ(nlohmann::json::parse(json.out)["title"], "Invoice " + attack);
  const auto listed = run({"--ndjson", "list"});
  EXPECT_EQ(nlohmann::json::parse(listed.out)["user_tags"][0],
            "w\xC2\x9b"
            "1m");
}

TEST(TerminalSafeCli, ErrorMessagesAreMadeSafeToo) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  const auto result = run({"get", "\x1b[2Jx"});
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.err, "error: no vandu matching '\\x1b[2Jx'\n");
}

}  // namespace
}  // namespace vandu
