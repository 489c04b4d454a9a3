#include "stage_a/text_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Tags = std::vector<std::string>;

TEST(TextTags, Table) {
  struct Case {
    std::string text;
    Tags tags;
  };
  const Case cases[] = {
      {"", {}},
      {"  \n ", {}},
      {"https://example.com/x", {"url"}},
      {"read https://example.com/x today", {"url"}},
      {"see https://user@example.com/?to=a@b.org now", {"url"}},
      {"see https://example.com/?to=a@b.org or mail c@d.org", {"url", "email"}},
      // A whole link's at sign is its own, unless it is a mail link.
      {"git@github.com:owner/repo.git", {"url"}},
      {"https://anna@git.example.org/x", {"url"}},
      {"mailto:jane@example.com", {"url", "email"}},
      {"- [ ] milk\n- [x] bread", {"todo"}},
      {"- [ ] milk", {}},
      {"TODO: call back", {"todo"}},
      {"pay to GB82 WEST 1234 5698 7654 32 please", {"iban"}},
      {"pay to GB82 WEST 1234 5698 7654 33 please", {}},
      {"GB82WEST12345698765432", {"iban"}},
      {"card 4111-1111-1111-1111 exp", {"credit-card"}},
      {"card 4111 1111 1111 1112 exp", {}},
      {"call +44 20 7946 0958 now", {"phone"}},
      // The tags of personal data follow its entities: a parcel number is
      // no phone, a grouped IBAN no card, a Brazilian mobile number no card.
      {"FedEx 986578788855", {}},
      {"IBAN DE81 3956 9121 4901 4270 34", {"iban"}},
      {"WhatsApp +55 11 98765-4321", {"phone"}},
      {"Appelez le 01.42.68.53.00", {"phone"}},
      {"import os\ndef main():\n    pass", {"code", "python"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::text_tags(c.text), c.tags) << c.text;
}

TEST(TextTags, PushUniqueComparesBytes) {
  Tags tags{"url"};
  fenx::push_unique("url", tags);
  fenx::push_unique("URL", tags);
  EXPECT_EQ(tags, (Tags{"url", "URL"}));
}

}  // namespace

namespace {

// A German IBAN for the eighteen digits of a bank code and account number,
// with its check digits computed (ISO 13616), written in groups of four.
std::string german_iban(const std::string& bban) {
  const std::string rearranged = bban + "1314" + "00";  // D = 13, E = 14
  int remainder = 0;
  for (char c : rearranged) remainder = (remainder * 10 + (c - '0')) % 97;
  const int check = 98 - remainder;
  std::string plain = "DE" + std::string(1, static_cast<char>('0' + check / 10)) +
                      std::string(1, static_cast<char>('0' + check % 10)) + bban;
  std::string grouped;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && i % 4 == 0) grouped += ' ';
    grouped += plain[i];
  }
  return grouped;
}

TEST(TextTags, IbansAndMobileNumbersEarnNoCardTag) {
  // A fixed linear congruential sequence: the same numbers on every run.
  uint64_t state = 20240611;
  auto next_digit = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<char>('0' + (state >> 33) % 10);
  };
  for (int i = 0; i < 500; ++i) {
    std::string bban;
    for (int d = 0; d < 18; ++d) bban += next_digit();
    const std::string iban = german_iban(bban);
    const Tags tags = fenx::text_tags("Bitte auf " + iban + " überweisen");
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "credit-card"), 0) << iban;
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "iban"), 1) << iban;
    std::string mobile = "+55 11 9";
    for (int d = 0; d < 4; ++d) mobile += next_digit();
    mobile += '-';
    for (int d = 0; d < 4; ++d) mobile += next_digit();
    const Tags phone_tags = fenx::text_tags("WhatsApp " + mobile);
    EXPECT_EQ(std::count(phone_tags.begin(), phone_tags.end(), "credit-card"), 0) << mobile;
  }
}

}  // namespace
