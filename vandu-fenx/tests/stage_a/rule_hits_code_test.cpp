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
      {"build:\n\tgo build -o bin/app ./cmd/app\n\ntest:\n\tgo test ./...", true},
      {"shopping:\n\tmilk\n\teggs\nmonday:\n\tgym", false},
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
      {"cmake_minimum_required(VERSION 3.20)\nproject(demo LANGUAGES CXX)\n\nadd_executable(demo\n  "
       "src/main.cpp)  # the tool\ntarget_link_libraries(demo PRIVATE fmt::fmt)",
       true},
      {"FIND_PACKAGE(ZLIB REQUIRED)\nADD_LIBRARY(z STATIC z.c)", true},
      {"Sub HighlightNegatives()\n    Dim c As Range\n    If c.Value < 0 Then c.Font.Bold = True\nEnd Sub",
       true},
      {"Public Module Program\n    Sub Main()\n        Console.WriteLine(\"Hi\")\n    End Sub\nEnd Module",
       true},
      {"Private Function Area(r As Double) As Double\n    Area = 3.14159 * r * r\nEnd Function", true},
      // Prose and notes that begin or look alike.
      {"Project(s) update\nSet(s) of three", false},
      {"project(demo)", false},
      {"project(demo)\nThat is all.", false},
      {"Sub total (before tax)\nEnd Sub", false},
      {"Class notes\nEnd Class", false},
      {"Function of the kidney (summary)\nEnd Function", false},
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
