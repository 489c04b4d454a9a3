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
      // A password as typed, with the characters that end an authority.
      {"postgres://admin:Xk9#mP2vL8qR@db.prod.example.com:5432/orders", false},
      {"amqp://app:p?ss@rabbit.internal/vhost", false},
      {"redis://:s3cr3t#x@cache.internal:6379/0", false},
      {"mysql://root:a@b@db.example.com/shop", false},
      {"redis://cache.internal:6379/0?note=a:b@c", true},
      {"ftp://ftp.example.com/pub#a:b@c", true},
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

// Links copied without "//": a host written alone or with its port, as
// browsers and terminals show it; a remote in ssh's copy syntax; the
// schemes whose target follows the colon; and a link in the marks that
// writing quotes it with. Beside them, names and places in programs and
// prose that share a dot or a colon with a host.
TEST(LinkText, WrittenWithoutTwoSlashes) {
  const Case cases[] = {
      {"example.com", true},
      {"bbc.co.uk", true},
      {"Wikipedia.org", true},
      {"news.ycombinator.com/item?id=39412345", true},
      {"github.com/owner/repo/pull/1234/files#diff-3f2a", true},
      {"allegro.pl/oferta/rower-gorski-12345678", true},
      {"tiktok.com/@user/video/7312345678901234567", true},
      {"пример.рф", true},
      {"яндекс.рф/поиск", true},
      {"例子.中国", true},
      {"localhost:3000", true},
      {"localhost:8080/api/v1/health", true},
      {"127.0.0.1:5432", true},
      {"10.0.0.5:9090/metrics", true},
      {"[::1]:8080", true},
      {"grafana.example.io:3000/d/abc", true},
      {"my-app.dev:5173", true},
      {"git@github.com:owner/repo.git", true},
      {"git@gitlab.example.org:group/sub/project.git", true},
      {"geo:48.8584,2.2945", true},
      {"geo:-33.8568,151.2153;u=35", true},
      {"sms:+447700900123?body=hi", true},
      {"magnet:?xt=urn:btih:c9e15763f722f23e98a29decdfae341b98d53056&dn=debian.iso", true},
      {"data:text/plain;base64,SGVsbG8=", true},
      {"data:image/svg+xml;utf8,%3Csvg%3E%3C/svg%3E", true},
      {"bitcoin:bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq?amount=0.01", true},
      {"spotify:track:4uLU6hMCjMI75M1A2tKUQC", true},
      {"about:blank", true},
      {"view-source:https://example.com/", true},
      {"jdbc:postgresql://db.example.com:5432/shop", true},
      {"\"https://example.com/a\"", true},
      {"'https://example.com/a'", true},
      {"(https://example.com/a)", true},
      {"`localhost:3000`", true},
      {"\u201Chttps://example.com/\u201D", true},
      {"\u00ABhttps://example.ru/\u00BB", true},
      {"\u300Chttps://example.jp/\u300D", true},
      // Names, files and places that are not hosts.
      {"logger.info", false},
      {"user.id", false},
      {"arr.at", false},
      {"README.md", false},
      {"setup.py", false},
      {"model.pt", false},
      {"kernel.cu", false},
      {"main.rs:5", false},
      {"app.py:12", false},
      {"ASP.NET", false},
      {"Node.js", false},
      {"ghcr.io/org/app:1.2", false},
      {"docker.io/library/nginx:latest", false},
      {"10:30", false},
      {"1.2.3.4.5:80", false},
      {"localhost:port", false},
      {"example.com:99999999", false},
      {"git@github.com:22", false},
      {"geo:here", false},
      {"magnet:abc", false},
      {"data:nothing", false},
      {"bitcoin:abc", false},
      {"about:", false},
      {"\"https://example.com/a", false},
      {"(see https://example.com/a)", false},
      {"e.g.", false},
      {"TODO: example.com", false},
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
