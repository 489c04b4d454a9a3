#include "stage_a/rule_hits_statements.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

namespace fenx {

namespace {

// The words that begin a statement of a module's or a block's (lower case).
constexpr std::string_view kModuleWords[] = {"import",  "from",  "package", "using",  "use",
                                             "require", "local", "export",  "include"};
// Declarations before a name that an assignment gives its value; those
// that only programs write make the statement a program's by itself.
struct Declaration {
  std::string_view word;
  bool program_only;
};
constexpr Declaration kDeclarations[] = {
    {"const", true}, {"let", true},     {"var", true},   {"val", true},    {"my", false},     {"auto", true},
    {"local", true}, {"export", false}, {"type", false}, {"static", true}, {"readonly", true}};
// The words that declare a function before its name and parameters.
constexpr std::string_view kFunctionWords[] = {"function", "def", "fn", "func", "fun", "sub", "proc"};
// The operators that assign a value.
constexpr std::string_view kAssignments[] = {"=", "<-", ":=", "+=", "-=", "*=", "/=", "||="};
// The pipes that pass a value on to the next line's call.
constexpr std::string_view kPipes[] = {"%>%", "|>"};
// Long texts are judged by their first lines.
constexpr size_t kMaxLines = 200;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return is_letter(c) || c == '_' || c == '$'; }
bool is_name_byte(char c) { return is_name_start(c) || is_digit(c); }

// Where a bracket that opens at `at` closes (quotes inside skipped), or
// npos when it does not on this line.
size_t closing_of(std::string_view s, size_t at) {
  int depth = 0;
  char quote = '\0';
  for (size_t i = at; i < s.size(); ++i) {
    const char c = s[i];
    if (quote != '\0') {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = '\0';
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) return i;
    }
  }
  return std::string_view::npos;
}

// The end of a name and the members, indexes and namespaces after it
// ("df$x", "self.items[0]", "std::vector", "fields[1]"), from `at`; `at`
// when no name starts there. `dotted` tells whether it has a member.
size_t name_path_end(std::string_view s, size_t at, bool* dotted = nullptr) {
  if (at >= s.size() || !is_name_start(s[at])) return at;
  size_t i = at;
  while (true) {
    while (i < s.size() && is_name_byte(s[i])) ++i;
    if (i + 1 < s.size() && (s[i] == '.' || s[i] == '$') && is_name_start(s[i + 1])) {
      if (dotted) *dotted = true;
      ++i;
      continue;
    }
    if (i + 2 < s.size() && s[i] == ':' && s[i + 1] == ':' && is_name_start(s[i + 2])) {
      if (dotted) *dotted = true;
      i += 2;
      continue;
    }
    if (i < s.size() && s[i] == '[') {
      const size_t close = closing_of(s, i);
      if (close == std::string_view::npos) return i;
      i = close + 1;
      continue;
    }
    return i;
  }
}

// The bytes a statement's line ends with: a call's or an index's close, a
// statement's end, a block's opening, a list's comma.
bool ends_as_code(std::string_view line) {
  const char last = line.back();
  return last == ')' || last == ']' || last == ';' || last == '{' || last == '(' || last == '[' ||
         last == ',';
}

// The value of an assignment reads as an expression: outside its strings
// and brackets no two words stand side by side ("5 apples" is prose, "pi *
// r * r" and "read.csv(\"data.csv\")" are not).
bool is_expression(std::string_view value) {
  if (value.empty()) return false;
  bool word_before = false;  // the last thing seen was a word, then blanks
  bool in_word = false;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '(' || c == '[' || c == '{' || c == '"' || c == '\'') {
      const size_t close = c == '"' || c == '\'' ? value.find(c, i + 1) : closing_of(value, i);
      if (close == std::string_view::npos) return true;  // continued on the next line
      i = close;
      in_word = false;
      word_before = false;
      continue;
    }
    if (is_name_byte(c) || c == '.') {
      if (!in_word && word_before) return false;
      in_word = true;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (in_word) word_before = true;
      in_word = false;
      continue;
    }
    in_word = false;
    word_before = false;
  }
  return true;
}

// A statement; one that only a program writes alone; one that assigns a
// written value, as settings do; a comment or a block's end; anything else.
enum class Line { statement, strong, setting, neutral, other };

template <typename Table>
bool in(const Table& table, std::string_view word) {
  return std::find(std::begin(table), std::end(table), word) != std::end(table);
}

size_t skip_blanks(std::string_view s, size_t at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
  return at;
}

// A block's head: a few names, maybe a quoted one, and the opening brace
// ("export enum Direction {", "message Order {", "module \"vpc\" {").
bool is_block_head(std::string_view line) {
  constexpr size_t kMaxWords = 4;
  if (!line.ends_with(" {")) return false;
  size_t words = 0;
  for (size_t at = 0; at + 2 < line.size();) {
    at = skip_blanks(line, at);
    if (at + 2 >= line.size()) break;
    size_t end = at;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      if (end == std::string_view::npos) return false;
      ++end;
    } else {
      end = name_path_end(line, at);
      if (end == at) return false;
    }
    ++words;
    at = end;
  }
  constexpr size_t kMinWords = 2;
  return words >= kMinWords && words <= kMaxWords;
}

// One line's part in a program.
Line judge(std::string_view line) {
  // Comments, and the brackets and words that close blocks.
  if (line.starts_with("#") || line.starts_with("//") || line.starts_with("/*") || line.starts_with("*/"))
    return Line::neutral;
  if (std::all_of(line.begin(), line.end(),
                  [](char c) { return c == ')' || c == ']' || c == '}' || c == ';' || c == ','; }) ||
      line == "end" || line == "end)")
    return Line::neutral;
  if (is_block_head(line)) return Line::statement;
  size_t at = 0;
  // "import os", "from pathlib import Path", "package shop.v1;".
  const size_t word_end = name_path_end(line, 0);
  const std::string_view first = line.substr(0, word_end);
  const bool blank_after = word_end < line.size() && line[word_end] == ' ';
  if (in(kModuleWords, first) && blank_after) {
    const std::string_view rest = line.substr(word_end + 1);
    const bool names_only = std::all_of(rest.begin(), rest.end(), [](char c) {
      return is_name_byte(c) || c == '.' || c == ',' || c == ' ' || c == '*' || c == '"' || c == '\'' ||
             c == ';';
    });
    if (names_only && !rest.empty()) {
      // "from x import y" names its module and what it takes.
      const bool from = first == "from";
      return !from || rest.find(" import ") != std::string_view::npos ? Line::statement : Line::other;
    }
  }
  // "return string.format(...)", "return M".
  if (first == "return" && blank_after)
    return is_expression(line.substr(word_end + 1)) ? Line::statement : Line::other;
  bool program_only = false;
  const auto declaration = std::find_if(std::begin(kDeclarations), std::end(kDeclarations),
                                        [&](const Declaration& d) { return d.word == first; });
  if (declaration != std::end(kDeclarations) && blank_after) {
    at = word_end + 1;
    program_only = declaration->program_only;
  }
  const bool function = in(kFunctionWords, first) && blank_after;
  if (function) at = word_end + 1;
  // A statement ended with a semicolon may name a type or two before the
  // name it declares ("string id = 1;", "repeated LineItem items = 2;").
  if (at == 0 && line.back() == ';') {
    constexpr size_t kMaxTypeWords = 2;
    size_t name_at = 0;
    size_t next = 0;
    for (size_t k = 0; k <= kMaxTypeWords; ++k) {
      const size_t after = name_path_end(line, next);
      if (after == next) break;
      const size_t gap_end = skip_blanks(line, after);
      if (gap_end < line.size() && line[gap_end] == '=') {
        at = name_at;
        break;
      }
      if (gap_end == after) break;
      name_at = next = gap_end;
    }
  }
  bool dotted = false;
  // The names an assignment gives values to ("name, email = ...").
  size_t end = name_path_end(line, at, &dotted);
  if (end == at) return Line::other;
  while (end + 2 < line.size() && line[end] == ',' && line[end + 1] == ' ' && is_name_start(line[end + 2]))
    end = name_path_end(line, end + 2, &dotted);
  // A type's annotation: "count: int = 0".
  if (end + 2 < line.size() && line[end] == ':' && line[end + 1] == ' ') {
    const size_t type_end = name_path_end(line, end + 2);
    if (type_end > end + 2) end = type_end;
  }
  // "area :: Shape -> Double": a signature.
  if (line.substr(end).starts_with(" :: ")) return Line::statement;
  const size_t op_at = skip_blanks(line, end);
  // "mtcars %>%": the value a pipe passes on.
  if (op_at > end && in(kPipes, line.substr(op_at))) return Line::statement;
  for (std::string_view op : kAssignments) {
    if (function || op_at == end || !line.substr(op_at).starts_with(op)) continue;
    const size_t value_at = op_at + op.size();
    if (value_at < line.size() && line[value_at] != ' ') continue;
    const std::string_view value = line.substr(skip_blanks(line, value_at));
    if (!is_expression(value)) return Line::other;
    const bool computed = value.find_first_of("([{") != std::string_view::npos;
    const bool literal = value.front() == '"' || value.front() == '\'' || is_digit(value.front());
    // A value computed by a call or written as a list, its statement
    // ended, is a program's; so is a value that a declaration only
    // programs write gives.
    if ((computed && line.back() == ';') || (program_only && (computed || literal))) return Line::strong;
    if (computed) return Line::statement;
    return ends_as_code(line) || line.back() == '"' || line.back() == '\'' ? Line::setting : Line::other;
  }
  // A call: "summary(df)", "monthly.plot(kind=\"bar\")", a function's
  // head "function M.greet(name)", or a block's head
  // "File.readlines(\"x\").each do |line|".
  if ((at == 0 || function) && end < line.size() && line[end] == '(') {
    const size_t close = closing_of(line, end);
    const std::string_view after = close == std::string_view::npos ? "" : line.substr(close + 1);
    const bool chained = after.starts_with(".");
    const bool nested = std::count(line.begin(), line.end(), '(') >= 2;
    // A declaration that types its parameters or its result, or opens its
    // body ("fun greet(name: String): String =", "def area(r):", "function
    // f(a, b) {"), is a program's by itself.
    if (function) {
      if (close == std::string_view::npos) return Line::other;
      const bool typed = after.starts_with(":") || after.starts_with(" ->") || after.starts_with(" =") ||
                         after.starts_with(" {") || after.starts_with("{") ||
                         line.substr(end, close - end).find(": ") != std::string_view::npos;
      return typed ? Line::strong : Line::statement;
    }
    // "milk(2)": a count after a plain word is a list's, not a call's.
    const std::string_view arguments =
        close == std::string_view::npos ? "" : line.substr(end + 1, close - end - 1);
    const bool counts_only =
        !arguments.empty() && std::all_of(arguments.begin(), arguments.end(), [](char c) {
          return is_digit(c) || c == ' ' || c == ',' || c == '.';
        });
    if (counts_only && !dotted) return Line::other;
    if (!ends_as_code(line) && !line.ends_with(" do") && line.find(" do |") == std::string_view::npos)
      return Line::other;
    // A keyword argument ("key=lambda p: p.age") is a program's too.
    const std::string_view inside =
        line.substr(end, close == std::string_view::npos ? line.npos : close - end);
    const bool keyword = inside.find('=') != std::string_view::npos;
    const bool strong_call =
        (dotted && (chained || nested || line.back() == ';')) || (nested && (keyword || line.back() == ';'));
    return strong_call ? Line::strong : Line::statement;
  }
  return Line::other;
}

// A line that the next continues: it ends inside brackets, after an
// operator or a comma, or before a pipe of R, Elixir or a method chain.
// (Lines inside a call's or a list's open brackets continue it too.)
bool opens_continuation(std::string_view line) {
  for (std::string_view end : {"%>%", "|>", "+", "\\", " =", "->", "=>", " do", "|"})
    if (line.ends_with(end)) return true;
  return line.find(" do |") != std::string_view::npos;
}

// How many parentheses and square brackets a line leaves open (or closes
// of those before it), outside its strings.
int bracket_balance(std::string_view line) {
  int balance = 0;
  char quote = '\0';
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != '\0') {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = '\0';
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++balance;
    } else if (c == ')' || c == ']') {
      --balance;
    }
  }
  return balance;
}

bool continues_line(std::string_view line) {
  for (std::string_view start : {".", "|>", "%>%", "+ ", "&& ", "|| ", "? ", ": "})
    if (line.starts_with(start)) return true;
  return false;
}

std::string_view stripped(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

}  // namespace

bool is_statement_lines(std::string_view t) {
  size_t statements = 0;
  bool strong = false;
  bool program = false;     // some statement is more than a setting
  bool continuing = false;  // the line before asks for more
  bool after_statement = false;
  int open_brackets = 0;
  std::optional<bool> repl;  // settled by the first line that is not blank
  size_t lines = 0;
  for (size_t start = 0; start < t.size() && lines < kMaxLines; ++lines) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    std::string_view line = stripped(t.substr(start, feed - start));
    start = feed + 1;
    if (line.empty()) continue;
    // An interpreter's session: only what follows its prompt is the
    // program, the other lines are what it printed.
    if (!repl) repl = line.starts_with(">>> ");
    if (*repl) {
      if (!line.starts_with(">>> ")) continue;
      line = stripped(line.substr(4));
      if (line.empty()) continue;
    }
    const bool chained = after_statement && line.starts_with(".");
    const bool continued = continuing || open_brackets > 0 || (after_statement && continues_line(line));
    continuing = opens_continuation(line);
    open_brackets = std::max(0, open_brackets + bracket_balance(line));
    // A call and its methods on the next lines (".then(...)") are a chain
    // only programs write.
    if (chained && line.find('(') != std::string_view::npos) strong = true;
    if (continued) continue;
    switch (judge(line)) {
      case Line::strong:
        strong = true;
        [[fallthrough]];
      case Line::statement:
        program = true;
        [[fallthrough]];
      case Line::setting:
        ++statements;
        after_statement = true;
        break;
      case Line::neutral:
        break;
      case Line::other:
        return false;
    }
  }
  // Settings alone ("name = \"Anna\"") are a configuration's lines.
  constexpr size_t kMinStatements = 2;
  return (statements >= kMinStatements && program) || strong;
}

}  // namespace fenx
