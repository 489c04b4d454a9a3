#include "stage_a/rule_hits_statements.h"

#include <gtest/gtest.h>

#include <string>

#include "stage_a/rule_hits.h"

namespace {

struct Case {
  const char* text;
  bool statements;
};

// Lines of the languages that write few keywords, as copied from a
// notebook, a console or an answer; and prose, lists, formulas and
// settings that share their "=" and parentheses.
TEST(StatementLines, Table) {
  const Case cases[] = {
      {"df <- read.csv(\"data.csv\")\nsummary(df)\nplot(df$x, df$y)", true},
      {"library(dplyr)\nmtcars %>%\n  group_by(cyl) %>%\n  summarise(mpg = mean(mpg))", true},
      {"parser = argparse.ArgumentParser(description=\"Resize\")\nparser.add_argument(\"src\")\n"
       "args = parser.parse_args()",
       true},
      {"fields = line.split(\",\")\nname, email = fields[0], fields[1]", true},
      {"import os\nimport sys\n\nfrom pathlib import Path\n\nprint(Path(sys.argv[1]).resolve())", true},
      {"document.querySelectorAll('a[target=_blank]').forEach(a => a.rel = 'noopener');", true},
      {"sorted(people, key=lambda p: (p.age, p.name))", true},
      {"const fruits = ['apple', 'banana', 'cherry'];", true},
      {"const matrix = [\n  [1, 0],\n  [0, 1],\n];", true},
      {"x = linspace(0, 2*pi, 100);\ny = sin(x) .* exp(-x/3);\nplot(x, y, 'r-');", true},
      {"local M = {}\n\nfunction M.greet(name)\n  return string.format(\"Hello, %s!\", name)\nend\n\nreturn "
       "M",
       true},
      {"sumSquares :: [Int] -> Int\nsumSquares = foldr (\\x acc -> x * x + acc) 0", true},
      {"syntax = \"proto3\";\n\npackage shop.v1;\n\nmessage Order {\n  string id = 1;\n  int64 at = 3;\n}",
       true},
      {"export enum Direction {\n  Up = \"UP\",\n  Down = \"DOWN\",\n}", true},
      // A call's methods on the lines after it, a typed declaration, and an
      // interpreter's session with what it printed.
      {"fetch('/api/items')\n  .then(r => r.json())\n  .then(items => console.log(items.length));", true},
      {"fun greet(name: String): String = \"Hello, $name\"", true},
      {"def area(r):\n    return 3.14159 * r * r", true},
      {">>> from collections import Counter\n>>> Counter(\"mississippi\").most_common(2)\n[('i', 4), ('s', "
       "4)]",
       true},
      {"Fun times(ahead)", false},
      {">>> I said hello\nand then she left", false},
      // Prose, lists and formulas.
      {"Total = 42", false},
      {"Total = 5 apples", false},
      {"x = 5\ny = 7", false},
      {"Call me (maybe) tomorrow", false},
      {"milk(2)\neggs(12)", false},
      {"Apples (3)\nPears (2)", false},
      {"Item(s) shipped", false},
      {"f(x) = 3x + 2", false},
      {"The function f(x) returns the square.", false},
      {"import duties apply to this parcel", false},
      {"from Berlin to Paris by train", false},
      {"return policy applies within 30 days", false},
      {"const love = forever", false},
      {"my name = Anna", false},
      {"name = \"Anna\"\ncity = \"Lyon\"", false},
      {"Lunch = pizza\nDinner = pasta", false},
      {"=SUM(A1:A10)", false},
      {"Summary (draft)\nGoals (Q3)", false},
      {"(1) Preheat the oven\n(2) Mix the flour", false},
      {"e.g. foo.bar(baz)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::is_statement_lines(c.text), c.statements) << c.text;
}

// The statements vote only where the code score gave none and the text
// holds no data: "let x = 1;" twice keeps its density vote, a TOML file
// assigns values as data.
TEST(StatementLines, VoteAfterTheDensityRulesAndNotOnData) {
  const std::vector<fenx::Signal> light = fenx::rule_hits("let x = 1;\nlet y = 2;", 1.0f);
  ASSERT_EQ(light.size(), 1u);
  EXPECT_EQ(light[0].note, "format:code_density");
  const std::vector<fenx::Signal> r = fenx::rule_hits("df <- read.csv(\"a.csv\")\nsummary(df)", 0.5f);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].category, "code");
  EXPECT_EQ(r[0].note, "format:code_syntax");
  for (const fenx::Signal& s : fenx::rule_hits("[tool]\nname = \"x\"\nversion = \"1.0\"", 1.0f))
    EXPECT_NE(s.category, "code");
}

}  // namespace
