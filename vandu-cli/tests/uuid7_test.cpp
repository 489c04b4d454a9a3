// Version 7 uids: layout, and order within one millisecond and across a
// clock that steps back.
#include "util/uuid7.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace vandu {
namespace {

// Lowercase hex in 8-4-4-4-12 groups, with the version digit fixed at 7 and the variant digit one
// of 8, 9, a or b.
const std::regex UUID7_FORM("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST(Uuid7, LayoutHasTimeVersionAndVariant) {
  // The clock is fixed and every random byte is 0xFF, so every free bit is 1. The first 12 hex
  // digits are the millisecond value. They are followed by "7fff", then the variant digit b, then
  // all f.
  Uuid7Generator generator([] { return uint64_t{0x0190F3C27D4E}; },
                           [](uint8_t* buffer, std::size_t size) { std::fill(buffer, buffer + size, 0xFF); });
  const std::string uid = generator.next();
  EXPECT_EQ(uid, "0190f3c2-7d4e-7fff-bfff-ffffffffffff");
  EXPECT_TRUE(std::regex_match(new_uuid7(), UUID7_FORM));
}

TEST(Uuid7, OrderHoldsWithinAMillisecondAndWhenTheClockStepsBack) {
  uint64_t now = 5000;
  // seed grows with each fill, so every call gets different random bytes.
  uint8_t seed = 0;
  Uuid7Generator generator(
      [&] { return now; },
      [&](uint8_t* buffer, std::size_t size) { std::fill(buffer, buffer + size, seed++); });
  std::vector<std::string> uids;
  for (int i = 0; i < 100; ++i) uids.push_back(generator.next());
  // Uids made after the step back must still sort after the earlier ones and stay distinct.
  now = 4000;  // clock stepped back
  for (int i = 0; i < 10; ++i) uids.push_back(generator.next());
  now = 6000;
  uids.push_back(generator.next());
  EXPECT_TRUE(std::is_sorted(uids.begin(), uids.end()));
  // The set being as large as the vector means that no uid repeats.
  EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), uids.size());
  for (const std::string& uid : uids) EXPECT_TRUE(std::regex_match(uid, UUID7_FORM)) << uid;
}

TEST(Uuid7, ASpentCounterMovesToTheNextMillisecond) {
  // The clock is stuck at millisecond 1 and the random bytes are all ones, so the counter starts
  // spent. The second uid carries millisecond 2, in its first 13 characters.
  Uuid7Generator generator([] { return uint64_t{1}; },
                           [](uint8_t* buffer, std::size_t size) { std::fill(buffer, buffer + size, 0xFF); });
  const std::string first = generator.next();
  const std::string second = generator.next();
  EXPECT_EQ(first.substr(0, 13), "00000000-0001");
  EXPECT_EQ(second.substr(0, 13), "00000000-0002");
  EXPECT_LT(first, second);
}

}  // namespace
}  // namespace vandu
