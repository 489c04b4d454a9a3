#include "stage_a/value_kinds_links.h"

#include <gtest/gtest.h>

#include <string>

#include "stage_a/rule_hits.h"
#include "stage_a/value_kinds.h"

namespace {

struct Case {
  const char* text;
  bool link;
};

// Links as they are copied: from an address bar, a mail, a Markdown file,
// a telephone or mail button, a file manager; and texts that only hold or
// resemble one.
TEST(LinkText, Table) {
  const Case cases[] = {
      {"https://example.com/a?b=c#d", true},
      {"http://[2001:db8::1]:8080/status", true},
      {"https://xn--mnchen-3ya.de/", true},
      {"https://münchen.de/rathaus", true},
      {"ftp://ftp.debian.org/debian/", true},
      {"sftp://deploy@files.example.net:2222/uploads/", true},
      {"ssh://git@github.com:22/owner/repo.git", true},
      {"wss://stream.example.com:9443/ws", true},
      {"rtsp://192.168.0.50:554/stream1", true},
      {"file:///C:/Users/Anna/notes.txt", true},
      {"mailto:jane@example.com", true},
      {"mailto:a@example.org,b@example.org?subject=Hi%20there", true},
      {"tel:+49-30-123456", true},
      {"tel:(555)0100", true},
      {"www.bbc.co.uk/news/world-europe-68123456", true},
      {"WWW.EXAMPLE.COM", true},
      {"www.пример.рф/новости", true},
      {"<https://lists.debian.org/msg00042.html>", true},
      {"[Debian](https://www.debian.org/)", true},
      {"[notes](https://example.com/n \"Notes\")", true},
      {"[mail](mailto:a@example.com)", true},
      // A connection string that names a password is a credential.
      {"postgres://admin:s3cret@db.example.com:5432/orders", false},
      {"mongodb+srv://user:pw@cluster0.example.net/db", false},
      {"postgres://db.example.com:5432/orders", true},
      {"https://user:pw@example.com/", true},
      // Not one link.
      {"see https://example.com/a", false},
      {"https://example.com/a https://example.com/b", false},
      {"www.example", false},
      {"www.example.c0m", false},
      {"www..example.com", false},
      {"C://Users/Ana", false},
      {"Error:404", false},
      {"note: www is down", false},
      {"mailto:nobody", false},
      {"tel:call-me", false},
      {"tel:12", false},
      {"x://", false},
      {"[label]()", false},
      {"[a](b) and more", false},
      {"[a]](https://example.com)", false},
      {"<b>bold</b>", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::is_link_text(c.text), c.link) << c.text;
}

// The url kind and vote follow the link test; a link blocks the votes of a
// parcel number or a code that its query holds.
TEST(LinkText, KindAndVote) {
  for (const char* text :
       {"mailto:jane@example.com", "www.ups.com/track?tracknum=1Z999AA10123456784", "<tel:+4930123456>"}) {
    const std::vector<std::string> kinds = fenx::value_kinds(text);
    ASSERT_FALSE(kinds.empty()) << text;
    EXPECT_EQ(kinds.front(), "url") << text;
    const std::vector<fenx::Signal> votes = fenx::rule_hits(text, 1.0f);
    ASSERT_EQ(votes.size(), 1u) << text;
    EXPECT_EQ(votes[0].note, "rule:url") << text;
  }
}

}  // namespace
