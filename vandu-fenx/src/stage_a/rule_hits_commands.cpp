#include "stage_a/rule_hits_commands.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

namespace fenx {

namespace {

// Programs whose names are no words of prose: a line that begins with one
// is a command unless it reads as a sentence.
constexpr std::string_view kPrograms[] = {
    "7z",         "adb",
    "ansible",    "ansible-playbook",
    "apk",        "apt-get",
    "aria2c",     "awk",
    "aws",        "az",
    "base64",     "bazel",
    "bunx",       "certbot",
    "certutil",   "chgrp",
    "chmod",      "chown",
    "choco",      "clang++",
    "cmake",      "conda",
    "cp",         "crontab",
    "ctest",      "deno",
    "df",         "dnf",
    "docker",     "docker-compose",
    "dotnet",     "du",
    "egrep",      "eslint",
    "exiftool",   "fastboot",
    "ffmpeg",     "ffprobe",
    "flatpak",    "g++",
    "gcc",        "gcloud",
    "gh",         "git",
    "glab",       "gpg",
    "gradle",     "grep",
    "gsutil",     "gunzip",
    "gzip",       "heroku",
    "hg",         "htop",
    "ifconfig",   "ipconfig",
    "javac",      "journalctl",
    "jq",         "kubectl",
    "ls",         "lsblk",
    "lsof",       "magick",
    "mkdir",      "mkfs",
    "mongosh",    "mv",
    "mvn",        "mysql",
    "mysqldump",  "netsh",
    "netstat",    "npm",
    "npx",        "nslookup",
    "nvim",       "openssl",
    "pandoc",     "pg_dump",
    "pgrep",      "php",
    "pip",        "pip3",
    "pipx",       "pkill",
    "pnpm",       "podman",
    "powershell", "psql",
    "pwd",        "pwsh",
    "pytest",     "python",
    "python3",    "rclone",
    "redis-cli",  "rm",
    "rmdir",      "robocopy",
    "rsync",      "rustc",
    "rustup",     "schtasks",
    "scp",        "sed",
    "setx",       "sftp",
    "sh",         "sha256sum",
    "sqlite3",    "ssh",
    "ssh-keygen", "sudo",
    "systemctl",  "taskkill",
    "tasklist",   "terraform",
    "tmux",       "traceroute",
    "tsc",        "ufw",
    "umount",     "uname",
    "unzip",      "uv",
    "virtualenv", "wget",
    "whoami",     "winget",
    "wsl",        "xargs",
    "xcopy",      "xdg-open",
    "yq",         "yt-dlp",
    "zsh",        "zypper",
};

// Programs and shell built-ins named by words of prose ("find", "make",
// "brew", "export"): a line that begins with one is a command when it also
// writes the shell's syntax or goes on with one of the subcommands such
// programs take ("cargo build", "brew install").
constexpr std::string_view kWordPrograms[] = {
    ".",        "alias",    "apt",    "bash",  "brew",  "bun",    "bundle",   "call",    "cargo",   "cat",
    "cd",       "clang",    "cls",    "copy",  "del",   "dir",    "goto",     "pause",   "popd",    "pushd",
    "setlocal", "endlocal", "start",  "title", "type",  "code",   "composer", "convert", "curl",    "cut",
    "diff",     "dig",      "echo",   "env",   "exec",  "exit",   "export",   "find",    "flutter", "gem",
    "go",       "head",     "helm",   "java",  "kill",  "less",   "ln",       "local",   "make",    "mount",
    "node",     "open",     "pacman", "patch", "ping",  "poetry", "printf",   "ps",      "read",    "return",
    "ruby",     "scoop",    "set",    "shift", "sleep", "snap",   "sort",     "source",  "tail",    "tar",
    "tee",      "test",     "time",   "top",   "touch", "tr",     "trap",     "unset",   "vagrant", "vim",
    "watch",    "wc",       "which",  "yarn",  "yay",   "yum",
};

// The subcommands that package managers, build tools and the like take.
constexpr std::string_view kSubcommands[] = {
    "add",    "all",     "apply",    "build",     "clean",  "clone",   "commit",  "config",   "create",
    "delete", "deploy",  "describe", "doctor",    "exec",   "fetch",   "fmt",     "get",      "info",
    "init",   "install", "lint",     "list",      "login",  "logout",  "logs",    "outdated", "pull",
    "push",   "remove",  "restart",  "run",       "search", "serve",   "show",    "start",    "status",
    "stop",   "sync",    "test",     "uninstall", "update", "upgrade", "version",
};

// Built-ins whose argument is a number ("exit 1", "sleep 5").
constexpr std::string_view kNumberBuiltins[] = {"exit", "return", "shift", "sleep"};
// Built-ins that take one name ("cd build", "goto end").
constexpr std::string_view kOneNameBuiltins[] = {"cd", "pushd", "goto", "call"};

// Words that only sentences hold between a command's words: a line with
// one outside quotes is prose about a command ("git is great", "ssh into
// the box").
constexpr std::string_view kProseWords[] = {
    "a",      "again", "also",  "am",   "an",   "and",   "are",   "be",   "been", "but",  "can't",  "could",
    "did",    "does",  "don't", "for",  "from", "had",   "has",   "have", "he",   "her",  "his",    "i",
    "i'm",    "is",    "it",    "it's", "its",  "just",  "me",    "my",   "of",   "our",  "please", "she",
    "should", "so",    "still", "that", "the",  "their", "they",  "this", "to",   "very", "was",    "we",
    "were",   "what",  "when",  "why",  "will", "with",  "would", "you",  "your",
};

// The approved verbs of PowerShell's cmdlet names (Verb-Noun).
constexpr std::string_view kCmdletVerbs[] = {
    "Add",       "Approve",    "Assert",   "Backup",   "Block",    "Build",     "Checkpoint", "Clear",
    "Close",     "Compare",    "Complete", "Compress", "Confirm",  "Connect",   "Convert",    "ConvertFrom",
    "ConvertTo", "Copy",       "Debug",    "Deny",     "Deploy",   "Disable",   "Disconnect", "Dismount",
    "Edit",      "Enable",     "Enter",    "Exit",     "Expand",   "Export",    "Find",       "ForEach",
    "Format",    "Get",        "Grant",    "Group",    "Hide",     "Import",    "Initialize", "Install",
    "Invoke",    "Join",       "Limit",    "Lock",     "Measure",  "Merge",     "Mount",      "Move",
    "New",       "Open",       "Optimize", "Out",      "Ping",     "Pop",       "Protect",    "Publish",
    "Push",      "Read",       "Receive",  "Redo",     "Register", "Remove",    "Rename",     "Repair",
    "Request",   "Reset",      "Resize",   "Resolve",  "Restart",  "Restore",   "Resume",     "Revoke",
    "Save",      "Search",     "Select",   "Send",     "Set",      "Show",      "Skip",       "Sort",
    "Split",     "Start",      "Step",     "Stop",     "Submit",   "Suspend",   "Switch",     "Sync",
    "Tee",       "Test",       "Trace",    "Unblock",  "Undo",     "Uninstall", "Unlock",     "Unprotect",
    "Unpublish", "Unregister", "Update",   "Use",      "Wait",     "Watch",     "Where",      "Write",
};

// Lines that open, divide or close a script's blocks.
constexpr std::string_view kBlockWords[] = {"then", "do", "done", "fi", "esac", "else", "{", "}", ";;", "};"};
// Words that close a POSIX shell's blocks.
constexpr std::string_view kClosingWords[] = {"fi", "done", "esac", "}"};
// Words that open a block and hold its condition or list.
constexpr std::string_view kBlockOpeners[] = {"if",   "elif",   "for",      "while",   "until",
                                              "case", "select", "function", "foreach", "switch"};
// What a batch file's "if" tests.
constexpr std::string_view kBatchConditions[] = {"errorlevel", "exist", "not", "defined", "/i", "/I"};

// A program's name and at most three words after it are a command without
// the shell's syntax ("git status", "npm run build"); more are a sentence.
constexpr size_t kMaxBareTokens = 4;
// Long texts are judged by their first lines.
constexpr size_t kMaxLines = 200;

template <typename Table>
bool in(const Table& table, std::string_view word) {
  return std::find(std::begin(table), std::end(table), word) != std::end(table);
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_byte(char c) { return is_lower(c) || is_upper(c) || is_digit(c) || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One token of a command line: quoted strings stay whole.
struct Token {
  std::string_view text;
  bool quoted = false;  // begins with a quote
};

// The line's tokens, split at blanks outside quotes.
std::vector<Token> tokens_of(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) break;
    const size_t start = i;
    char quote = '\0';
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (quote != '\0') {
        if (c == quote) quote = '\0';
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (is_blank(c)) {
        break;
      }
    }
    const std::string_view text = line.substr(start, i - start);
    tokens.push_back({text, text.front() == '"' || text.front() == '\''});
  }
  return tokens;
}

// NAME=value with a name as environments write them ("PATH=...",
// "NODE_ENV=production"), or with a value a shell expands or quotes.
bool is_assignment(std::string_view token) {
  const size_t equals = token.find('=');
  if (equals == std::string_view::npos || equals == 0) return false;
  const std::string_view name = token.substr(0, equals);
  if (!std::all_of(name.begin(), name.end(), is_name_byte) || is_digit(name.front())) return false;
  const std::string_view value = token.substr(equals + 1);
  const bool environment_name = std::none_of(name.begin(), name.end(), is_lower);
  return environment_name ||
         (!value.empty() && (value.front() == '$' || value.front() == '"' || value.front() == '\''));
}

// "-r", "--force", "-Path", "/E": an option.
bool is_option(std::string_view token) {
  if (token.size() >= 2 && token[0] == '-') {
    const char next = token[1] == '-' && token.size() >= 3 ? token[2] : token[1];
    return is_lower(next) || is_upper(next) || (token[1] != '-' && is_digit(next));
  }
  // A switch of the Windows programs: a slash and one or two letters.
  constexpr size_t kMaxSwitch = 3;
  return token.size() >= 2 && token.size() <= kMaxSwitch && token[0] == '/' &&
         std::all_of(token.begin() + 1, token.end(), [](char c) { return is_lower(c) || is_upper(c); });
}

// "server.js", "notes.tar.gz": a file's name with its extension.
bool is_file_name(std::string_view token) {
  constexpr size_t kMaxExtension = 5;
  const size_t dot = token.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == token.size() ||
      token.size() - dot - 1 > kMaxExtension)
    return false;
  const std::string_view extension = token.substr(dot + 1);
  // "v20.11.1" is a version.
  if (!is_lower(extension.front())) return false;
  return std::any_of(token.begin(), token.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](char c) { return is_lower(c) || is_upper(c); }) &&
         std::all_of(extension.begin(), extension.end(), [](char c) { return is_lower(c) || is_digit(c); }) &&
         std::all_of(token.begin(), token.end(),
                     [](char c) { return is_name_byte(c) || c == '.' || c == '-'; });
}

// What only a shell writes: an option, an operator between commands, a
// redirection, a variable, a path, a pattern, a file's name or an
// assignment.
bool has_shell_syntax(const std::vector<Token>& tokens, std::string_view line) {
  for (size_t at = line.find('$'); at != std::string_view::npos && at + 1 < line.size();
       at = line.find('$', at + 1)) {
    const char next = line[at + 1];
    if (is_name_byte(next) || next == '{' || next == '(') return true;
  }
  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i].text;
    if (tokens[i].quoted) continue;
    if (is_option(t) || is_file_name(t) || is_assignment(t)) return true;
    if (t == "|" || t == "||" || t == "&&" || t == "&" || t.starts_with(">") || t.starts_with("2>") ||
        t == "<" || t == ";")
      return true;
    if (t.find_first_of("/\\*~") != std::string_view::npos || t.ends_with(';') || t == "." || t == "..")
      return true;
    if (t.size() > 2 && t.front() == '%' && t.back() == '%') return true;  // %VARIABLE%
  }
  return false;
}

// The longest of the prose words: a longer token, its closing punctuation
// taken off, is none of them.
constexpr size_t kMaxProseWord =
    std::max_element(std::begin(kProseWords), std::end(kProseWords),
                     [](auto a, auto b) { return a.size() < b.size(); }) -> size();

bool has_prose_word(const std::vector<Token>& tokens) {
  return std::any_of(tokens.begin() + 1, tokens.end(), [](const Token& t) {
    if (t.quoted) return false;
    std::string_view word = t.text;
    while (!word.empty() &&
           (word.back() == ',' || word.back() == '.' || word.back() == '!' || word.back() == '?'))
      word.remove_suffix(1);
    // Lower-cased in place: a line of many words is no allocation per word.
    // Every prose word begins with a letter: options, numbers and paths are
    // told apart at their first byte.
    if (word.empty() || word.size() > kMaxProseWord || !(is_lower(word[0]) || is_upper(word[0])))
      return false;
    char lower[kMaxProseWord];
    for (size_t i = 0; i < word.size(); ++i)
      lower[i] = is_upper(word[i]) ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
    return in(kProseWords, std::string_view(lower, word.size()));
  });
}

// "Get-ChildItem", "Write-Host": a cmdlet's name, an approved verb and a
// capitalised noun; `compound` when the noun joins words ("ChildItem").
bool is_cmdlet(std::string_view token, bool& compound) {
  const size_t dash = token.find('-');
  if (dash == std::string_view::npos || !in(kCmdletVerbs, token.substr(0, dash))) return false;
  const std::string_view noun = token.substr(dash + 1);
  constexpr size_t kMinNoun = 2;
  if (noun.size() < kMinNoun || !is_upper(noun.front()) || !std::all_of(noun.begin(), noun.end(), [](char c) {
        return is_lower(c) || is_upper(c) || is_digit(c);
      }))
    return false;
  compound = std::any_of(noun.begin() + 1, noun.end(), is_upper);
  return true;
}

// "$files = Get-ChildItem", "$env:Path += ';C:\Tools'": PowerShell's
// variables are assigned with their dollar sign.
bool is_variable_statement(const std::vector<Token>& tokens) {
  const std::string_view first = tokens[0].text;
  if (first.size() < 2 || first[0] != '$' || !(is_lower(first[1]) || is_upper(first[1]) || first[1] == '_'))
    return false;
  return tokens.size() >= 3 && (tokens[1].text == "=" || tokens[1].text == "+=" || tokens[1].text == "-=");
}

// The prompt before a typed command: "$ ", "% ", "PS C:\Users\ana> ",
// "C:\Projects>", "ana@box:~/src$ ", "[ana@box src]$ ". The command after
// it, or nothing.
std::optional<std::string_view> after_prompt(std::string_view line) {
  if (line.starts_with("$ ") || line.starts_with("% ")) return line.substr(2);
  const bool powershell = line.starts_with("PS ") && line.find("> ") != std::string_view::npos;
  const bool drive = line.size() > 3 && is_upper(line[0]) && line[1] == ':' && line[2] == '\\';
  if (powershell || drive) {
    const size_t end = line.find('>');
    if (end != std::string_view::npos &&
        line.substr(0, end).find(' ', powershell ? 3 : 0) == std::string_view::npos)
      return line.substr(end + 1);
  }
  // A user and host before the directory; the prompt ends with "$ " or "# ".
  const size_t at = line.find('@');
  if (at != std::string_view::npos && at > 0 && at < line.find(' ')) {
    for (std::string_view end : {"$ ", "# "}) {
      const size_t mark = line.find(end, at);
      if (mark != std::string_view::npos && line.substr(at, mark - at).find(' ') == std::string_view::npos)
        return line.substr(mark + 2);
      if (mark != std::string_view::npos && line.front() == '[' && line[mark - 1] == ']')
        return line.substr(mark + 2);
    }
  }
  return std::nullopt;
}

// A line that continues on the next: an escaped line end, or one that
// ends with a pipe or an operator, or within quotes.
bool continues(std::string_view line) {
  return line.ends_with("\\") || line.ends_with("`") || line.ends_with("^") || line.ends_with("|") ||
         line.ends_with("&&");
}

// The state of quotes at the end of a line: the quote still open.
char open_quote_after(std::string_view line, char quote) {
  for (char c : line) {
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return quote;
}

// How many commands a line joins to the one before them: its pipes,
// "&&", "||" and semicolons outside quotes.
size_t joins_in(std::string_view line, char quote) {
  size_t joins = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '|' || c == ';' || (c == '&' && i + 1 < line.size() && line[i + 1] == '&')) {
      ++joins;
      // "||", "&&" and ";;" are one join.
      if (i + 1 < line.size() && line[i + 1] == c) ++i;
    }
  }
  return joins;
}

std::string_view trimmed_line(std::string_view line) {
  while (!line.empty() && (is_blank(line.front()))) line.remove_prefix(1);
  while (!line.empty() && (is_blank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool starts_caseless(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    const char c = is_upper(text[i]) ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

enum class Verdict { command, neutral, other };

// A shebang or "@echo off" opens a script.
bool opens_script(std::string_view line) {
  return line.starts_with("#!/") || starts_caseless(line, "@echo ");
}

class CommandReader {
 public:
  explicit CommandReader(std::string_view text) : text_(text) {}

  // The verdict on one logical line (the first of its physical lines
  // holds its command).
  Verdict judge(std::string_view line, bool prompted) {
    if (line.empty()) return Verdict::neutral;
    // Comments of shell scripts and batch files; a script's first line.
    if (line.front() == '#' || line.starts_with("::") || starts_caseless(line, "rem "))
      return Verdict::neutral;
    const std::vector<Token> tokens = tokens_of(line);
    const std::string_view first = tokens[0].text;
    if (in(kBlockWords, first)) return Verdict::neutral;
    const bool prose = has_prose_word(tokens);
    const bool syntax = has_shell_syntax(tokens, line);
    auto verdict = [](bool command) { return command ? Verdict::command : Verdict::other; };
    if (in(kPrograms, first)) {
      // A program's name alone is as often the name as its command, but
      // after a prompt it was typed.
      if (tokens.size() == 1) return prompted ? Verdict::command : Verdict::neutral;
      return verdict(!prose && (syntax || tokens.size() <= kMaxBareTokens));
    }
    if (in(kWordPrograms, first)) {
      const bool subcommand =
          tokens.size() >= 2 && tokens.size() <= kMaxBareTokens && in(kSubcommands, tokens[1].text);
      const std::string_view argument = tokens.size() == 2 ? tokens[1].text : std::string_view{};
      const bool number = in(kNumberBuiltins, first) && !argument.empty() &&
                          std::all_of(argument.begin(), argument.end(), is_digit);
      const bool name = in(kOneNameBuiltins, first) && !argument.empty();
      return verdict(!prose && (syntax || subcommand || number || name));
    }
    const bool path_program = first.starts_with("./") || first.starts_with("../") ||
                              first.starts_with("~/") ||
                              (first.starts_with("/") && first.size() > 1 && is_lower(first[1]));
    // A path alone is a value: a program's path runs it with arguments.
    if (path_program) return tokens.size() == 1 ? Verdict::other : verdict(!prose);
    // Settings (a .env file's lines) are a program's environment, not its
    // commands: they count only beside commands.
    if (is_assignment(first)) return prose ? Verdict::other : Verdict::neutral;
    bool compound = false;
    const bool quoted =
        std::any_of(tokens.begin() + 1, tokens.end(), [](const Token& t) { return t.quoted; });
    if (is_cmdlet(first, compound)) return verdict(compound || syntax || quoted);
    if (is_variable_statement(tokens)) return Verdict::command;
    // "build() {", "function build {": a function of the script, which its
    // later lines may call as they call a program.
    if (first.ends_with("()") && first.size() > 2 &&
        std::all_of(first.begin(), first.end() - 2, [](char c) { return is_name_byte(c) || c == '-'; })) {
      functions_.push_back(first.substr(0, first.size() - 2));
      return Verdict::command;
    }
    if (first == "function" && tokens.size() >= 2 &&
        (line.ends_with("{") || tokens[1].text.ends_with("()"))) {
      const std::string_view name = tokens[1].text;
      functions_.push_back(name.ends_with("()") ? name.substr(0, name.size() - 2) : name);
      return Verdict::command;
    }
    if (in(functions_, first)) return verdict(!prose);
    if (in(kBlockOpeners, first))
      return opens_block(tokens, line, syntax) ? Verdict::command : Verdict::other;
    // A batch file's label.
    if (first.size() > 1 && first.front() == ':' && std::all_of(first.begin() + 1, first.end(), is_name_byte))
      return Verdict::command;
    return Verdict::other;
  }

 private:
  // "if [ -f x ]; then", "for f in *.jpg; do", "while read -r line",
  // "if errorlevel 1 goto end": the head of a block that the script
  // closes, or a batch file's test.
  bool opens_block(const std::vector<Token>& tokens, std::string_view line, bool syntax) {
    if (tokens.size() >= 2 && (tokens[0].text == "if") && in(kBatchConditions, tokens[1].text)) return true;
    // PowerShell's conditions and loops are in parentheses, over variables:
    // "foreach ($f in $files) {", "if ($LASTEXITCODE -ne 0) {".
    if (tokens.size() >= 2 && tokens[1].text.starts_with("($")) return true;
    if (!closes_blocks()) return false;
    const bool list =
        std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.text == "in"; });
    return syntax || list || line.find('[') != std::string_view::npos ||
           line.find("; then") != std::string_view::npos || line.find("; do") != std::string_view::npos;
  }

  // Whether some line of the text closes a block, looked for once.
  bool closes_blocks() {
    if (!closes_) {
      closes_ = false;
      for (size_t start = 0; start < text_.size() && !*closes_;) {
        const size_t feed = std::min(text_.find('\n', start), text_.size());
        const std::string_view line = trimmed_line(text_.substr(start, feed - start));
        start = feed + 1;
        const std::string_view head = line.substr(0, std::min(line.find_first_of(" ;|"), line.size()));
        *closes_ = in(kClosingWords, head) || line.ends_with("; fi") || line.ends_with("; done");
      }
    }
    return *closes_;
  }

  std::string_view text_;
  std::optional<bool> closes_;
  std::vector<std::string_view> functions_;  // the names of the functions defined so far
};

}  // namespace

bool is_command_lines(std::string_view t) {
  // A script that names its interpreter ("#!/bin/sh", "#!/usr/bin/env
  // python3") or turns a batch file's echo off is a program, whatever its
  // lines (here-documents, case patterns, another language) go on with.
  const size_t first_feed = std::min(t.find('\n'), t.size());
  if (opens_script(trimmed_line(t.substr(0, first_feed))))
    return t.find_first_not_of(" \t\r\n", first_feed) != std::string_view::npos;
  CommandReader reader(t);
  size_t commands = 0;
  std::optional<bool> prompted;  // settled by the first line that is not blank
  bool continuing = false;
  bool counting = false;  // the line continued is a command's
  char quote = '\0';
  size_t lines = 0;
  for (size_t start = 0; start < t.size() && lines < kMaxLines; ++lines) {
    const size_t feed = std::min(t.find('\n', start), t.size());
    const std::string_view line = trimmed_line(t.substr(start, feed - start));
    start = feed + 1;
    const bool was_continued = continuing || quote != '\0';
    const char quote_before = quote;
    quote = open_quote_after(line, quote);
    continuing = continues(line);
    if (was_continued) {
      if (counting) commands += joins_in(line, quote_before);
      continue;
    }
    counting = false;
    std::string_view command = line;
    if (line.empty()) continue;
    const std::optional<std::string_view> typed = after_prompt(line);
    if (!prompted) prompted = typed.has_value();
    if (typed) {
      command = trimmed_line(*typed);
    } else if (*prompted) {
      // What a command printed.
      continue;
    }
    switch (reader.judge(command, typed.has_value())) {
      case Verdict::command:
        commands += 1 + joins_in(command, '\0');
        counting = true;
        break;
      case Verdict::neutral:
        break;
      case Verdict::other:
        return false;
    }
  }
  // One command is a value the user runs ("git push origin main", "npm
  // install --save-dev typescript"); commands joined by pipes or operators,
  // or several lines of them, are a program.
  constexpr size_t kMinCommands = 2;
  return commands >= kMinCommands;
}

}  // namespace fenx
