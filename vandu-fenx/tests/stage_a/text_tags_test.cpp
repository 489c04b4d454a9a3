#include "stage_a/text_tags.h"

#include <gtest/gtest.h>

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
