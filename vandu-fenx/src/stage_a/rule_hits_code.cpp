#include "stage_a/rule_hits_code.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "stage_a/rule_hits_commands.h"
#include "stage_a/trim.h"
#include "stage_a/value_kinds.h"
#include "stage_a/value_kinds_words.h"

namespace fenx {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_word_byte(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text holds the word (lower-case ASCII letters) as a whole
// word in any case of its letters. Folding the text first would give the
// same: folding changes no other ASCII byte and leaves every byte of a
// wider character above ASCII, so neither the word nor its bounds can
// differ; but it copies the whole text, and a statement's partner word
// stands near its start.
bool has_word(std::string_view t, std::string_view word) {
  const char first = word[0];
  const char upper_first = static_cast<char>(first - 'a' + 'A');
  // The next place of the word's first letter in either case, each found
  // on from the last: the text is read once per case.
  size_t lower_at = t.find(first);
  size_t upper_at = t.find(upper_first);
  while (true) {
    const size_t at = std::min(lower_at, upper_at);
    if (at == std::string_view::npos || at + word.size() > t.size()) return false;
    const size_t end = at + word.size();
    const bool same = std::equal(word.begin(), word.end(), t.begin() + static_cast<std::ptrdiff_t>(at),
                                 [](char w, char c) { return w == lower(c); });
    if (same && (at == 0 || !is_word_byte(t[at - 1])) && (end >= t.size() || !is_word_byte(t[end])))
      return true;
    if (at == lower_at) {
      lower_at = t.find(first, at + 1);
    } else {
      upper_at = t.find(upper_first, at + 1);
    }
  }
}

// A statement's first word and the words of which one must follow it.
struct SqlStatement {
  std::string_view verb;
  std::string_view partners[8];
};
constexpr SqlStatement kSqlStatements[] = {
    {"select", {"from"}},
    {"insert", {"into"}},
    {"update", {"set"}},
    {"delete", {"from"}},
    {"create", {"table", "index", "view", "function", "procedure", "trigger", "schema", "database"}},
    {"alter", {"table", "index", "view", "database", "user"}},
    {"drop", {"table", "index", "view", "database", "function", "schema"}},
    {"with", {"select"}},
    {"merge", {"into"}},
    {"truncate", {"table"}},
};

// A SQL statement: it begins with a statement's verb and a blank, holds one
// of the verb's partners as a word, and is written as SQL is written: the
// verb in capitals or the statement ended with a semicolon (prose begins
// "Select a seat from ..." too, but neither so).
bool is_sql_statement(std::string_view t) {
  size_t verb_end = 0;
  while (verb_end < t.size() && is_letter(t[verb_end])) ++verb_end;
  if (verb_end == 0 || verb_end >= t.size() || (t[verb_end] != ' ' && t[verb_end] != '\n')) return false;
  const std::string_view verb = t.substr(0, verb_end);
  const bool capitals = std::all_of(verb.begin(), verb.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (!capitals && t.back() != ';') return false;
  const std::string folded_verb = fold_case(verb);
  const SqlStatement* statement = nullptr;
  for (const SqlStatement& row : kSqlStatements)
    if (folded_verb == row.verb) statement = &row;
  if (statement == nullptr) return false;
  const std::string_view rest = t.substr(verb_end);
  return std::any_of(std::begin(statement->partners), std::end(statement->partners),
                     [&](std::string_view partner) { return !partner.empty() && has_word(rest, partner); });
}

constexpr std::string_view kDockerInstructions[] = {
    "RUN ",  "COPY ",   "ADD ", "CMD ",   "ENTRYPOINT ",  "WORKDIR ", "ENV ",        "EXPOSE ", "LABEL ",
    "USER ", "VOLUME ", "ARG ", "SHELL ", "HEALTHCHECK ", "ONBUILD ", "STOPSIGNAL ", "FROM "};

// A Dockerfile: its first instruction (comments and build arguments
// aside) is FROM, and two more lines begin with instructions.
bool is_dockerfile(std::string_view t) {
  constexpr size_t kMinInstructions = 3;
  size_t instructions = 0;
  bool from_seen = false;
  for (size_t start = 0; start < t.size();) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    const std::string_view line = t.substr(start, feed - start);
    start = feed + 1;
    if (line.empty() || line.front() == '#') continue;
    if (!from_seen) {
      // Before FROM only build arguments.
      if (line.starts_with("FROM ")) {
        from_seen = true;
      } else if (!line.starts_with("ARG ")) {
        return false;
      }
    }
    const bool instruction = std::any_of(std::begin(kDockerInstructions), std::end(kDockerInstructions),
                                         [&](std::string_view word) { return line.starts_with(word); });
    if (instruction && ++instructions >= kMinInstructions && from_seen) return true;
  }
  return false;
}

// Make's own syntax: an automatic or referenced variable, a make
// assignment or .PHONY.
bool has_make_syntax(std::string_view t) {
  // Dollar and equals signs are rare outside code: each is looked at.
  for (size_t at = t.find('$'); at != std::string_view::npos && at + 1 < t.size(); at = t.find('$', at + 1)) {
    const char next = t[at + 1];
    if (next == '(' || next == '@' || next == '<' || next == '^') return true;
  }
  for (size_t at = t.find('=', 1); at != std::string_view::npos; at = t.find('=', at + 1)) {
    const char before = t[at - 1];
    if (before == ':' || before == '?' || before == '+') return true;
  }
  return t.find(".PHONY") != std::string_view::npos;
}

// Whether a line after the first begins with a tab. Tabs are rarer than
// line feeds: only they are looked for.
bool has_line_with_tab(std::string_view t) {
  for (size_t at = t.find('\t', 1); at != std::string_view::npos; at = t.find('\t', at + 1))
    if (t[at - 1] == '\n') return true;
  return false;
}

// The recipe lines of a makefile (those that begin with a tab), without
// their tabs, one a line.
std::string recipes_of(std::string_view t) {
  std::string recipes;
  for (size_t start = 0; start < t.size();) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    const std::string_view line = t.substr(start, feed - start);
    start = feed + 1;
    if (!line.empty() && line.front() == '\t') {
      recipes.append(line.substr(1));
      recipes.push_back('\n');
    }
  }
  return recipes;
}

// A makefile: a rule ("target: prerequisites") whose recipe lines begin
// with a tab, in a text that writes make's own syntax or whose recipes are
// command lines ("build:\n\tgo build ./...\ntest:\n\tgo test ./...").
bool is_makefile(std::string_view t) {
  // Recipes begin with a tab: a text without one is looked at no further.
  if (!has_line_with_tab(t)) return false;
  bool after_rule = false;
  bool has_rule = false;
  for (size_t start = 0; start < t.size() && !has_rule;) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    const std::string_view line = t.substr(start, feed - start);
    start = feed + 1;
    if (!line.empty() && line.front() == '\t') {
      has_rule = after_rule;
      continue;
    }
    // Targets are files and names of tasks, not labels in capitals.
    const size_t colon = line.find(':');
    after_rule = colon != std::string_view::npos && colon > 0 && line[colon - 1] != ' ' &&
                 !(line.front() >= 'A' && line.front() <= 'Z') &&
                 (colon + 1 >= line.size() || (line[colon + 1] != '=' && line[colon + 1] != ':')) &&
                 line.front() != ' ' && line.front() != '#';
  }
  return has_rule && (has_make_syntax(t) || is_command_lines(trim_text(recipes_of(t))));
}

// A style sheet: rule sets in braces holding two declarations or more
// ("color: red;", "--accent: #0a84ff;"), every brace that opens one closed.
// Only the colons inside rule sets are looked at.
bool is_style_sheet(std::string_view t) {
  constexpr size_t kMinDeclarations = 2;
  constexpr size_t kMaxValueBytes = 256;
  size_t declarations = 0;
  for (size_t open = t.find('{'); open != std::string_view::npos; open = t.find('{', open + 1)) {
    const size_t close = t.find('}', open);
    if (close == std::string_view::npos) return false;
    // Colons are looked for only up to the rule set's end.
    const std::string_view to_close = t.substr(0, close);
    for (size_t colon = to_close.find(':', open); colon != std::string_view::npos;
         colon = to_close.find(':', colon + 1)) {
      // The property before the colon: letters and hyphens, right after a
      // blank, a brace or a semicolon.
      size_t start = colon;
      while (start > 0 && (is_letter(t[start - 1]) || t[start - 1] == '-')) --start;
      if (start == colon) continue;
      const char before = start > 0 ? t[start - 1] : '{';
      if (before != ' ' && before != '\t' && before != '\n' && before != '{' && before != ';') continue;
      // The value up to its semicolon, on the same line, no brace in it.
      const size_t end = t.substr(colon + 1, kMaxValueBytes).find_first_of(";{}\n");
      if (end != std::string_view::npos && end > 0 && t[colon + 1 + end] == ';') ++declarations;
    }
    if (declarations >= kMinDeclarations) return true;
    open = std::max(open, close - 1);
  }
  return false;
}

// The commands of CMake's language that only its scripts write.
constexpr std::string_view kCMakeCommands[] = {
    "cmake_minimum_required",
    "project",
    "add_executable",
    "add_library",
    "target_link_libraries",
    "find_package",
    "add_subdirectory",
    "include_directories",
    "target_include_directories",
    "target_compile_options",
    "target_compile_definitions",
    "target_sources",
    "set_target_properties",
    "add_custom_command",
    "add_custom_target",
    "add_test",
    "enable_testing",
    "install",
    "configure_file",
    "add_compile_options",
    "add_definitions",
    "link_directories",
    "find_library",
    "cmake_parse_arguments",
    "include",
    "option",
    "set",
    "message",
    "list",
    "string",
    "file",
    "foreach",
    "endforeach",
    "if",
    "endif",
    "else",
    "elseif",
    "function",
    "endfunction",
    "macro",
    "endmacro",
};
// The first five: a script with one of them is CMake's, not a program's
// calls of functions that share a name with the others.
constexpr size_t kCMakeOwnCommands = 5;

// A CMake script: every line that is not blank or a comment calls one of
// its commands, named in lower or in upper case ("add_executable(demo
// main.cpp)", continued on the next lines until its parenthesis closes),
// two calls at least, and one of them is CMake's own.
bool is_cmake_script(std::string_view t) {
  constexpr size_t kMinCalls = 2;
  bool own = false;
  size_t calls = 0;
  int depth = 0;
  for (size_t start = 0; start < t.size();) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    std::string_view line = t.substr(start, feed - start);
    start = feed + 1;
    const size_t indent = line.find_first_not_of(" \t");
    line = indent == std::string_view::npos ? std::string_view{} : line.substr(indent);
    if (depth == 0 && !line.empty() && line.front() != '#') {
      size_t name_end = 0;
      while (name_end < line.size() && (is_word_byte(line[name_end]))) ++name_end;
      const std::string_view name = line.substr(0, name_end);
      const std::string folded = fold_case(name);
      const bool one_case = name == folded || std::none_of(name.begin(), name.end(),
                                                           [](char c) { return c >= 'a' && c <= 'z'; });
      const size_t paren = line.find_first_not_of(' ', name_end);
      const auto row = std::find(std::begin(kCMakeCommands), std::end(kCMakeCommands), folded);
      if (!one_case || row == std::end(kCMakeCommands) || paren == std::string_view::npos ||
          line[paren] != '(')
        return false;
      own = own || row < std::begin(kCMakeCommands) + kCMakeOwnCommands;
      ++calls;
    }
    for (char c : line) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth < 0) return false;
    // A call ends its line: nothing but a comment follows its parenthesis.
    if (depth == 0 && !line.empty() && line.front() != '#') {
      const std::string_view code = line.substr(0, std::min(line.find('#'), line.size()));
      const size_t last = code.find_last_not_of(" \t\r");
      if (last == std::string_view::npos || code[last] != ')') return false;
    }
  }
  return own && calls >= kMinCalls && depth == 0;
}

// Visual Basic's blocks and the words that open them.
constexpr std::string_view kBasicBlocks[] = {"Sub",       "Function", "Module",    "Class",
                                             "Structure", "Property", "Namespace", "Enum"};
constexpr std::string_view kBasicAccess[] = {"Public", "Private", "Friend", "Protected", "Shared", "Static"};
// The words that begin Visual Basic's statements and declarations.
constexpr std::string_view kBasicStatements[] = {
    "Dim ",         "ReDim ",     "Const ",    "Set ",        "If ",       "For ",      "While ",  "Do",
    "Select Case ", "Return",     "Call ",     "Sub ",        "Function ", "Property ", "Public ", "Private ",
    "Friend ",      "Protected ", "Inherits ", "Implements ", "End ",      "Next",      "Exit "};

// Visual Basic (VBA macros, VBScript, VB.NET): the first line opens a block
// ("Sub HighlightNegatives()", "Public Module Program", "Private Function
// Area(r As Double) As Double") and the last line closes it ("End Sub").
// Names are capitalised, a procedure's parameters follow its name at once,
// and the other blocks hold one of the language's statements.
bool is_basic_program(std::string_view t) {
  const std::string_view head = t.substr(0, std::min(t.find('\n'), t.size()));
  size_t at = 0;
  for (bool access = true; access;) {
    access = false;
    for (std::string_view word : kBasicAccess) {
      if (head.substr(at).starts_with(word) && head.substr(at + word.size()).starts_with(" ")) {
        at += word.size() + 1;
        access = true;
      }
    }
  }
  const auto block =
      std::find_if(std::begin(kBasicBlocks), std::end(kBasicBlocks), [&](std::string_view word) {
        return head.substr(at).starts_with(word) && head.substr(at + word.size()).starts_with(" ");
      });
  if (block == std::end(kBasicBlocks)) return false;
  const size_t name = at + block->size() + 1;
  size_t name_end = name;
  while (name_end < head.size() && is_word_byte(head[name_end])) ++name_end;
  if (name_end == name || !(head[name] >= 'A' && head[name] <= 'Z')) return false;
  // Procedures declare their parameters; the other blocks name themselves.
  const bool procedure = *block == "Sub" || *block == "Function" || *block == "Property";
  if (procedure ? name_end >= head.size() || head[name_end] != '(' : name_end != trim_text(head).size())
    return false;
  const size_t last_feed = t.rfind('\n');
  if (last_feed == std::string_view::npos) return false;
  const std::string_view last = trim_text(t.substr(last_feed + 1));
  if (!last.starts_with("End ") || last.substr(4) != *block) return false;
  if (procedure) return true;
  const std::string_view body = t.substr(head.size(), last_feed - head.size());
  for (size_t start = 0; start < body.size();) {
    const size_t feed = std::min(body.find('\n', start), body.size());
    const std::string_view line = trim_text(body.substr(start, feed - start));
    start = feed + 1;
    if (std::any_of(std::begin(kBasicStatements), std::end(kBasicStatements),
                    [&](std::string_view word) { return line.starts_with(word); }))
      return true;
  }
  return false;
}

}  // namespace

bool is_code_by_syntax(std::string_view t) {
  if (t.empty()) return false;
  return is_sql_statement(t) || is_dockerfile(t) || is_makefile(t) || is_style_sheet(t) ||
         is_command_lines(t) || is_cmake_script(t) || is_basic_program(t);
}

}  // namespace fenx
