// Audit lines: the time stamp's fraction rules and the exact line text.
#include "app/audit_log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vandu {
namespace {

// The fraction is the shortest of none, three, six or nine digits that keeps every nonzero digit.
// For example, 500000000 ns gives .500, 1000 gives .000001, and 1 needs all nine.
TEST(AuditTime, FractionHasNoneThreeSixOrNineDigits) {
  struct Case {
    uint32_t nanos;
    const char* expected;
  };
  const Case cases[] = {
      {0, "2025-06-01T09:30:12+00:00"},
      {500000000, "2025-06-01T09:30:12.500+00:00"},
      {345678000, "2025-06-01T09:30:12.345678+00:00"},
      {345678900, "2025-06-01T09:30:12.345678900+00:00"},
      {1, "2025-06-01T09:30:12.000000001+00:00"},
      {1000, "2025-06-01T09:30:12.000001+00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_audit_time(1748770212, c.nanos), c.expected) << c.nanos;
  EXPECT_EQ(format_audit_time(0, 0), "1970-01-01T00:00:00+00:00");
}

// Keys are sorted at every level, so "bytes" comes before "tags". The tag list keeps its given
// order. UTF-8 passes through unescaped, quotes are escaped, and the line ends with exactly one
// line feed.
TEST(AuditLine, IsCompactSortedAndEndsWithOneLineFeed) {
  AuditRecord record;
  record.op = "tag";
  record.uid = "u\xC3\xA9";
  record.ts = "2025-06-01T09:30:12+00:00";
  EXPECT_EQ(audit_line(record),
            "{\"details\":{},\"dry_run\":false,\"op\":\"tag\",\"ts\":\"2025-06-01T09:30:12+00:00\",\"uid\":"
            "\"u\xC3\xA9\"}\n");
  record.details = audit_details({{"tags", {"b\"", "a"}}, {"bytes", 3}});
  record.dry_run = true;
  const std::string line = audit_line(record);
  EXPECT_TRUE(line.starts_with(R"({"details":{"bytes":3,"tags":["b\"","a"]},"dry_run":true,"op")")) << line;
}

}  // namespace
}  // namespace vandu
