#include "stage_a/personal_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "found_entity.h"

namespace {

using Found = fenx_test::FoundEntity;

std::vector<Found> found_in(const std::string& text) {
  std::vector<Found> out;
  for (const auto& e : fenx::detect_pii(text)) out.push_back({e.type, e.start, e.end, e.value_masked});
  return out;
}

TEST(DetectPii, Table) {
  struct Case {
    const char* text;
    std::vector<Found> expected;
  } cases[] = {
      {"", {}},
      // The match keeps the blank after the last group: the boundary is before "ok".
      {"card 4111 1111 1111 1111 ok", {{"CREDIT_CARD", 5, 25, "•••• •••• •••• 1111"}}},
      {"4111 1111 1111 1111", {{"CREDIT_CARD", 0, 19, "•••• •••• •••• 1111"}}},
      // One digit changed: Luhn fails, and 16 digits are too many for a phone.
      {"card 4111 1111 1111 1112 ok", {}},
      // The match runs over the blank into the expiry; Luhn on 18 digits fails
      // and the rejected match hides the card.
      {"4111 1111 1111 1111 12/25", {}},
      // The card match ends with the blank and a digit follows.
      {"4111111111111111 12345", {}},
      {"ssn 123-45-6789", {{"US_SSN", 4, 15, "•••-••-6789"}}},
      {"GB82WEST12345698765432", {{"IBAN", 0, 22, "GB••••5432"}}},
      // Printed in groups of four: an IBAN, not a phone number in its digits.
      {"IBAN: DE89 3704 0044 0532 0130 00", {{"IBAN", 6, 33, "DE••••0 00"}}},
      {"GB82 WEST 1234 5698 7654 32.", {{"IBAN", 0, 27, "GB••••4 32"}}},
      {"NO93 8601 1117 947 Oslo", {{"IBAN", 0, 18, "NO•••• 947"}}},
      {"v 1.2.3.4", {{"IP_ADDRESS", 2, 9, "1.2.•••.•••"}}},
      {"192.168.01.1", {}},
      {"call 555.123.4567", {}},
      {"2024-01-15", {}},
      {"15.01.2024", {}},
      // Twelve digits without a separator or trunk prefix: a parcel or order
      // number, unless a word names it a phone number.
      {"123456789012", {}},
      {"Tel. 301234567890", {{"PHONE", 5, 17, "••••••••••90"}}},
      {"+1 (555) 123-4567", {{"PHONE", 0, 17, "•••••••••67"}}},
      {"Contact me at jane.doe@example.com or +1 (555) 123-4567",
       {{"EMAIL", 14, 34, "j•••@•••.com"}, {"PHONE", 38, 55, "•••••••••67"}}},
      // Offsets are bytes: "é" takes two.
      {"é 10.0.0.1", {{"IP_ADDRESS", 3, 11, "10.0.•••.•••"}}},
      // Sorted by position although the card detector runs first.
      {"mail a.b@mail.example.org card 4111111111111111",
       {{"EMAIL", 5, 25, "a•••@•••.org"}, {"CREDIT_CARD", 31, 47, "•••• •••• •••• 1111"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(found_in(c.text), c.expected) << c.text;
}

// Names with an apostrophe keep it in the address, whose mask then starts
// with the name's first letter; quotes around an address stay out of it.
TEST(DetectPii, AddressesWithAnApostropheInTheLocalPart) {
  struct Case {
    const char* text;
    std::vector<Found> expected;
  } cases[] = {
      {"o'brien@example.ie", {{"EMAIL", 0, 18, "o•••@•••.ie"}}},
      {"Write to Sean.O'Neill@mail.example.co.uk today", {{"EMAIL", 9, 40, "S•••@•••.uk"}}},
      {"d'angelo.maria@posta.example.it", {{"EMAIL", 0, 31, "d•••@•••.it"}}},
      {"l'adresse:d'arcy@exemple.fr", {{"EMAIL", 10, 27, "d•••@•••.fr"}}},
      {"mail='anna@example.org'", {{"EMAIL", 6, 22, "a•••@•••.org"}}},
      {"('a','bob@example.com')", {{"EMAIL", 6, 21, "b•••@•••.com"}}},
      {"\"O'Brien\",z.obrien91@firma.example.de", {{"EMAIL", 10, 37, "z•••@•••.de"}}},
      // An apostrophe right before the at sign, or two in a row, ends the
      // local part.
      {"anna'@example.org", {}},
      {"a''b@example.org", {{"EMAIL", 3, 16, "b•••@•••.org"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(found_in(c.text), c.expected) << c.text;
}

// The user part of a web address is no e-mail address, wherever the
// address stands among others: a list joined without blanks is read in one
// walk, not from each address back to the start of its line.
TEST(DetectPii, UserPartsOfWebAddressesAmongAddresses) {
  struct Case {
    const char* text;
    std::vector<Found> expected;
  } cases[] = {
      {"https://anna@git.example.org/x", {}},
      {"https://anna:Rv8kWq2LpZ7m@git.example.org/x", {}},
      {"a@b.co;https://u:p@h.example.org/;c@d.co",
       {{"EMAIL", 0, 6, "a•••@•••.co"}, {"EMAIL", 34, 40, "c•••@•••.co"}}},
      {"x@example.com;y@example.com;ftp://z@files.example.net",
       {{"EMAIL", 0, 13, "x•••@•••.com"}, {"EMAIL", 14, 27, "y•••@•••.com"}}},
      {"see https://host/a@b.co and tel:+1;q@r.io",
       {{"EMAIL", 17, 23, "a•••@•••.co"}, {"EMAIL", 35, 41, "q•••@•••.io"}}},
      // A remote in ssh's copy syntax names a login on a host, not a mail
      // box; an address before a colon and a port or a word still is one.
      {"git clone git@github.com:owner/repo.git", {}},
      {"deploy@build.example.org:releases/app-1.2.tar.gz", {}},
      {"anna@example.org:8080", {{"EMAIL", 0, 16, "a•••@•••.org"}}},
      {"anna@example.org: thanks", {{"EMAIL", 0, 16, "a•••@•••.org"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(found_in(c.text), c.expected) << c.text;
  std::string joined;
  for (int i = 0; i < 2000; ++i) joined += "user" + std::to_string(i) + "@example.com;";
  EXPECT_EQ(fenx::detect_pii(joined).size(), 2000u);
}

TEST(DetectPii, LowerCaseIbanIsNotAnIban) {
  for (const auto& e : fenx::detect_pii("gb82west12345698765432")) EXPECT_NE(e.type, "IBAN");
  ASSERT_EQ(fenx::detect_pii("x GB82WEST12345698765432").size(), 1u);
}

TEST(DetectPii, RawValuesNeverAppearInMasks) {
  std::string text =
      "4111 1111 1111 1111, 123-45-6789, GB82WEST12345698765432, jane.doe@example.com, +44 20 7946 0958";
  auto entities = fenx::detect_pii(text);
  ASSERT_EQ(entities.size(), 5u);
  for (const auto& e : entities) {
    std::string raw = text.substr(e.start, e.end - e.start);
    EXPECT_EQ(e.value_masked.find(raw), std::string::npos) << e.type;
    EXPECT_NE(e.value_masked.find("•"), std::string::npos) << e.type;
  }
}

TEST(HasSensitivePii, IpAddressesAndSecretsDoNotCount) {
  auto entity = [](std::string type) { return fenx::Entity{std::move(type), "x", 0, 1}; };
  EXPECT_FALSE(fenx::has_sensitive_pii({}));
  EXPECT_FALSE(fenx::has_sensitive_pii({entity("IP_ADDRESS"), entity("SECRET")}));
  for (const char* type : {"IBAN", "EMAIL", "PHONE", "US_SSN", "CREDIT_CARD"}) {
    EXPECT_TRUE(fenx::has_sensitive_pii({entity("IP_ADDRESS"), entity(type)})) << type;
  }
}

}  // namespace
