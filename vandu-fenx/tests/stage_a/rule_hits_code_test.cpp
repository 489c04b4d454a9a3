#include "stage_a/rule_hits_code.h"

#include <gtest/gtest.h>

#include "stage_a/rule_hits.h"

namespace {

struct Case {
  const char* text;
  bool code;
};

TEST(CodeBySyntax, Table) {
  const Case cases[] = {
      {"SELECT c.name, COUNT(o.id)\nFROM customers c\nGROUP BY c.name", true},
      {"select * from users where id = 1;", true},
      {"UPDATE users SET last_login = NOW() WHERE id = 42;", true},
      {"INSERT INTO t (a, b) VALUES (1, 2)", true},
      {"CREATE OR REPLACE FUNCTION foo () RETURNS text LANGUAGE SQL AS $$ SELECT 'x'::text $$;", true},
      {"WITH recent AS (SELECT * FROM orders) SELECT count(*) FROM recent;", true},
      {"FROM python:3.12-slim\nWORKDIR /app\nRUN pip install flask\nCMD [\"flask\", \"run\"]", true},
      {"ARG BASE=debian\nFROM $BASE\nRUN apt-get update\nCOPY . /src", true},
      {"app: main.o util.o\n\t$(CC) -o $@ $^", true},
      {".PHONY: test\ntest:\n\tgo test ./...", true},
      {"@media (max-width: 600px) {\n  nav ul { flex-direction: column; }\n  h1 { font-size: 1.5rem; }\n}",
       true},
      {":root { --accent: #0a84ff; --radius: 8px; }", true},
      // The verb's partner is a word in any case of its letters, and only
      // a whole word: letters, digits and underscores bound it, characters
      // outside ASCII do not.
      {"SELECT id FrOm t", true},
      {"SELECT fromage, id FROM t", true},
      {"SELECT FROMAGE, id from t", true},
      {"SELECT naïve FROMé", true},
      {"SELECT Ωfrom x", true},
      {"SELECT idfrom t", false},
      {"SELECT from_date, fromage", false},
      {"SELECT id, name", false},
      {"UPDATE t SETTLE x", false},
      // Prose and notes that begin or look alike.
      {"Select a seat from the map, then pay at the counter.", false},
      {"UPDATE: the meeting is set for Thursday.", false},
      {"Create a folder for the photos and drop the table plan in it.", false},
      {"FROM: Ana\nRUN: 5 km\nCOPY: the report for Bo", false},
      {"From Lisbon we run north, then copy the route.", false},
      {"Shopping:\n\tmilk\n\teggs\nTotal: $(unknown)", false},
      {"Monday:\n\tgym\n\tdentist", false},
      {"Plan {optional}: bring snacks; call Bo;", false},
      {"{}", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::is_code_by_syntax(c.text), c.code) << c.text;
}

TEST(CodeBySyntax, VotesAfterTheDensityAndPageRules) {
  const std::vector<fenx::Signal> votes =
      fenx::rule_hits("FROM golang:1.22\nWORKDIR /src\nRUN go build\n", 0.5f);
  ASSERT_EQ(votes.size(), 1u);
  EXPECT_EQ(votes[0].category, "code");
  EXPECT_EQ(votes[0].note, "format:code_syntax");
  EXPECT_EQ(votes[0].score, 0.6f * 0.5f);
  const std::vector<fenx::Signal> page =
      fenx::rule_hits("<?php foreach ($a as $b) { echo $b; } ?>\n<li>x</li>", 1.0f);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.back().note, "format:html");
}

}  // namespace
