#include "stage_a/secrets_context.h"

#include <algorithm>

#include "stage_a/secrets_values.h"

namespace fenx {

namespace {

constexpr std::string_view kApiKey = "api_key";
constexpr std::string_view kSecretOther = "secret_other";

constexpr float kHeaderConfidence = 0.95f;
constexpr float kUrlConfidence = 0.95f;
constexpr float kPasswordConfidence = 0.9f;

std::string_view value_of(std::string_view text, Span value) { return value.of(text); }

bool is_ascii_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A value directly followed by "(" or "[" is code that calls or indexes
// something to get the secret, not the secret.
bool is_followed_by_call(std::string_view text, Span value) {
  return value.end < text.size() && (text[value.end] == '(' || text[value.end] == '[');
}

// "/home/bob", "~/keys", "./secret.txt", "C:\...": where a secret is kept,
// or (for PWD) the working folder.
bool is_path(std::string_view value) {
  if (value.starts_with("/") || value.starts_with("~/") || value.starts_with("./") ||
      value.starts_with("../"))
    return true;
  // A systemd specifier's folder: "%d/db-password" is a file in the
  // service's credentials folder.
  if (value.size() >= 3 && value[0] == '%' && is_ascii_alpha(value[1]) && value[2] == '/') return true;
  return value.size() >= 3 &&
         ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z')) && value[1] == ':' &&
         (value[2] == '\\' || value[2] == '/');
}

bool check_bearer(std::string_view text, Span value) {
  std::string_view v = value_of(text, value);
  return has_ascii_digit_and_letter(v) && !is_placeholder_value(v);
}

bool check_basic(std::string_view text, Span value) { return is_basic_credentials(value_of(text, value)); }

// The user name right before a URL's password: "guest:guest@" is a
// service's documented default login, not a secret of the text's writer.
std::string_view url_user(std::string_view text, Span value) {
  size_t colon = value.start - 1;
  size_t start = colon;
  while (start > 0 && text[start - 1] != '/' && text[start - 1] != ' ') --start;
  return text.substr(start, colon - start);
}

bool check_url_password(std::string_view text, Span value) {
  std::string_view v = value_of(text, value);
  return !is_placeholder_value(v) && !is_key_word_value(v) && v != url_user(text, value);
}

bool check_cli_password(std::string_view text, Span value) {
  std::string_view v = value_of(text, value);
  return !is_command_option(v) && looks_like_password(v) && !is_placeholder_value(v) && !is_path(v);
}

// Capitalised words joined by hyphens without a digit ("Read-Host",
// "Get-Credential") are commands that ask for the password.
bool is_command_name(std::string_view v) {
  return !v.empty() && v.front() >= 'A' && v.front() <= 'Z' && v.find('-') != std::string_view::npos &&
         std::none_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }) && is_wordy(v);
}

bool check_password(std::string_view text, Span value) {
  std::string_view v = value_of(text, value);
  // "${DB_PASSWORD:-…}": the shell's default operator, not a sign and a
  // value; the default is found as one.
  if (v.starts_with("-") && value.start > 0 && text[value.start - 1] == ':') return false;
  return !is_next_assignment(text, value) && !is_marked_as_example(text, value) && looks_like_password(v) &&
         !is_placeholder_value(v) && !is_path(v) && !is_followed_by_call(text, value) && !is_command_name(v);
}

// The Authorization header's schemes are matched without case, as HTTP
// reads them. A URL's password runs to the last "@" of its authority, so a
// password holding "@" is covered whole; a ";" ends it, as the
// "host:port;user=…;password=…" of JDBC follows a host, not a user. The
// command-line forms are the
// "-p" of the MySQL and MariaDB clients (joined to its value; a "-p" alone
// asks for the password) and the "--password" option of any program.
constexpr ContextRow kRows[] = {
    {"bearer_token",
     kApiKey,
     {R"((?i)\bbearer[ \t]+([A-Za-z0-9._~+/\-]{12,}=*))", {.needs = {"bearer"}}},
     check_bearer,
     kHeaderConfidence},
    {"basic_auth",
     kSecretOther,
     {R"((?i)\bbasic[ \t]+([A-Za-z0-9+/]{8,}={0,2}))", {.needs = {"basic"}}},
     check_basic,
     kHeaderConfidence},
    {"url_password",
     kSecretOther,
     {R"((?i)\b[a-z][a-z0-9+.\-]*://[^\s:/?#@"'<>]*:([^\s/"'<>;]+)@[^\s/?#@"'<>:])",
      {.needs = {"://"}, .required = Shape::address_userinfo}},
     check_url_password,
     kUrlConfidence},
    {"cli_password",
     kSecretOther,
     {R"((?i)\b(?:mysql|mysqldump|mysqladmin|mysqlimport|mysqlcheck|mysqlshow|mysqlpump|mysqlsh|mariadb|mariadb-dump|mariadb-admin)\b[^\n]{0,200}?[ \t](?-i:-p)["']?([^\s"']+)|--pass(?:word)?(?:=|[ \t]+)["']?([^\s"']+))",
      {.needs = {"mysql", "mariadb", "--pass"}, .starts = {"mysql", "mariadb", "--pass"}}},
     check_cli_password,
     kPasswordConfidence},
};

// A key word that names a password, also at the end of a longer name
// (DB_PASSWORD, PGPASSWORD, mysql_pwd, keystorePass, mysqli.default_pw,
// pass_phrase) and as an index (`$cfg['password'] =`); a quoted value may
// hold blanks.
constexpr ContextRow kPasswordRow = {
    "password_assignment",
    kSecretOther,
    {R"re((?i)(?:passwd|password|pass[_-]?phrase|pwd|\bpass|_pass|(?-i:(?<=[a-z])Pass)|(?<=[_.-])pw)\b["']?\]?\s*(?:=>|[:=])\s*(?:"([^"\n]{1,256})"|'([^'\n]{1,256})'|[‘’‚]([^‘’\n]{1,256})[’‘]|[“”„]([^“”\n]{1,256})[”“]|«\s?([^»\n]{1,256}?)\s?»|([^\s"'`;,<>(){}\[\]‘’‚“”„«»]+)))re",
     {.needs = {"pass", "pw"},
      .required = Shape::password_assignment,
      .starts = {"pass", "pwd", "_pass", "pw"}}},
    check_password,
    kPasswordConfidence};

}  // namespace

ContextSecretDetector compile_context_row(const ContextRow& row) {
  return ContextSecretDetector{row.name,
                               row.kind,
                               Regex::compile_builtin(row.pattern.text),
                               compile_gate(row.pattern),
                               row.check,
                               row.confidence,
                               row.places,
                               row.keep_places};
}

const std::vector<ContextSecretDetector>& CONTEXT_SECRET_DETECTORS() {
  static const std::vector<ContextSecretDetector> rows = [] {
    std::vector<ContextSecretDetector> compiled;
    for (const ContextRow& row : kRows) compiled.push_back(compile_context_row(row));
    return compiled;
  }();
  return rows;
}

const ContextSecretDetector& password_assignment_detector() {
  static const ContextSecretDetector row = compile_context_row(kPasswordRow);
  return row;
}

std::vector<const GatedPattern*> context_secret_gated_patterns() {
  std::vector<const GatedPattern*> rows;
  for (const ContextRow& row : kRows) rows.push_back(&row.pattern);
  rows.push_back(&kPasswordRow.pattern);
  return rows;
}

Span context_value_span(const RegexMatch& match) {
  for (size_t i = 1; i <= RegexMatch::kKeptGroups; ++i) {
    if (std::optional<Span> group = match.group(i)) return *group;
  }
  return match.span();
}

}  // namespace fenx
