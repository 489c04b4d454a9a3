/*
 * Holds the stage-A named patterns and code-language patterns as constant rows, each with a source
 * text, a gate and an optional scanner, and hands out their compiled forms. A named pattern's
 * PatternName value is its row's index: a compile-time check ties the table to the enum, and every
 * look-up indexes by that value. The source text and scanner are read straight from the constant
 * table. The compiled regex and gate live in slots, which are all built on the first look-up of
 * any name. The code-language rows are compiled as a whole on the first call of CODE_LANGUAGES.
 * named_gated_patterns points into both static tables, so its pointers stay valid for the life of
 * the process.
 */
#include "stage_a/patterns.h"

#include <memory>

#include "stage_a/ascii_scanners.h"

namespace fenx {

namespace {

// The name is read only by rows_follow_enum_order; look-ups never search for it and take the row
// at the name's index instead.
struct NamedPatternRow {
  PatternName name;
  GatedPattern pattern;
};

// Raw strings keep the patterns byte for byte as they are matched. Patterns
// anchored at both ends of the text and bounded in length need no literal in
// their gates: a longer text cannot match them.
constexpr NamedPatternRow kNamedPatterns[] = {
    {PatternName::URL_WHOLE, {R"((?i)^https?://\S+$)", {.needs = {"://"}}}},
    {PatternName::URL_WEB, {R"((?i)\bhttps?://\S+)", {.needs = {"://"}}}},
    {PatternName::URL_ANY_SCHEME, {R"((?i)\b[a-z][a-z0-9+.-]*://\S+)", {.needs = {"://"}}}},
    {PatternName::EMAIL_WHOLE,
     {R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}$)", {.needs = {"@"}}}},
    {PatternName::EMAIL_ANY,
     {R"(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}\b)",
      {.needs = {"@"}},
      &kEmailWordScanner}},
    {PatternName::PHONE_WHOLE, {R"(^[+(]?\d[\d\s().-]{5,18}\d$)", {.max_chars = 21}}},
    {PatternName::PHONE_ANY,
     {R"(\+\d[\d ().-]{7,}\d|\(\d{3}\)[ ]?\d{3}[-. ]\d{4}|\b\d{3}[-.]\d{3}[-.]\d{4}\b)",
      {.needs = {"+0", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+9",
                 "(0", "(1", "(2", "(3", "(4", "(5", "(6", "(7", "(8", "(9"},
       .required = Shape::phone_any,
       .alternative = Shape::phone_groups}}},
    {PatternName::DATE_WHOLE,
     {R"(^(\d{4}[-/.]\d{1,2}[-/.]\d{1,2}|\d{1,2}[-/.]\d{1,2}[-/.]\d{4})$)", {.max_chars = 10}}},
    {PatternName::HEX_COLOR, {R"(^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$)", {.max_chars = 9}}},
    {PatternName::UUID,
     {R"(^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$)", {.max_chars = 36}}},
    {PatternName::VERSION, {R"(^[vV]?\d+\.\d+\.\d+([-+][0-9A-Za-z.\-]+)?$)", {}, &kVersionScanner}},
    {PatternName::GEO_PAIR, {R"(^(-?\d{1,2}(?:\.\d+)?),\s*(-?\d{1,3}(?:\.\d+)?)$)", {}, &kGeoPairScanner}},
    {PatternName::ETH_ADDRESS, {R"(^0x[0-9a-fA-F]{40}$)", {.max_chars = 42}}},
    {PatternName::BTC_ADDRESS,
     {R"(^(bc1[ac-hj-np-z02-9]{20,60}|[13][A-HJ-NP-Za-km-z1-9]{25,34})$)", {.max_chars = 63}}},
    {PatternName::MAC_ADDRESS, {R"(^([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}$)", {.max_chars = 17}}},
    {PatternName::VIN, {R"(^[A-HJ-NPR-Z0-9]{17}$)", {.max_chars = 17}}},
    {PatternName::CARD_WHOLE, {R"(^[0-9][0-9 \-]{11,21}[0-9]$)", {.max_chars = 23}}},
    {PatternName::CARD_CANDIDATE, {R"(\b\d(?:[ -]?\d){12,18}\b)", {.required = Shape::digit_run_13}}},
    {PatternName::IBAN_CANDIDATE,
     {R"(\b[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]){11,30}\b)", {.required = Shape::iban_start}}},
    {PatternName::IBAN_SHAPE, {R"(^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$)"}},
    {PatternName::UPS_TRACKING, {R"(\b1Z[0-9A-Z]{16}\b)", {.needs = {"1Z"}}}},
    {PatternName::USPS_TRACKING,
     {R"(\b9[2-5]\d{2}[ ]?\d{4}[ ]?\d{4}[ ]?\d{4}[ ]?\d{4}(?:[ ]?\d{2})?\b)",
      {.needs = {"92", "93", "94", "95"}, .required = Shape::digit_run_13}}},
    {PatternName::TRACKING_CONTEXT,
     {R"((?i)\btrack(?:ing)?(?:\s*(?:number|no|#|id))?\s*[:\s]\s*([0-9]{10,22})\b)",
      {.needs = {"track"}, .starts = {"track"}}}},
    {PatternName::OTP_BARE, {R"(^\d{5,6}$|^\d{3}[ -]\d{3}$)", {.max_chars = 7}}},
    {PatternName::OTP_CONTEXT,
     {R"((?i)\b(?:verification|auth(?:entication)?|one[- ]?time|2fa|login|security)\s+code\b\D{0,20}(\d{4,8})\b|\b(?:code|otp|passcode)\s*(?:is|:)\s*(\d{4,8})\b)",
      {.needs = {"codeis", "otpis"}, .words = {"code", "otp", "passcode"}, .required = Shape::code_digits}}},
    {PatternName::ASSIGNED_SECRET,
     // The value run is open-ended (not capped at 128 characters) so that a
     // long secret is covered whole when it is masked, and takes the
     // punctuation passwords hold. The key word may end a longer name
     // (AWS_SECRET_ACCESS_KEY, GITHUB_TOKEN): no word boundary before it.
     {R"((?i)(api[_-]?key|apikey|secret[_-]?key|client[_-]?secret|access[_-]?key|secret|token|passwd|password|auth)\b["']?\s*[:=]\s*["']?([A-Za-z0-9+/=_.\-@#$!&%*^~?]{12,}))",
      {.needs = {"api_key", "api-key", "apikey", "secret", "access_key", "access-key", "accesskey", "token",
                 "passwd", "password", "auth"},
       .required = Shape::key_assignment,
       .starts = {"api", "secret", "client", "access", "token", "passw", "auth"}}}},
    {PatternName::TOKEN_SHAPE, {R"(^[A-Za-z0-9+/=_.\-]{20,128}$)", {.max_chars = 128}}},
    {PatternName::WINDOWS_PATH, {R"(^(?:[A-Za-z]:[\\/]|\\\\\w)[^<>:"|?*\n]*$)", {}, &kWindowsPathScanner}},
    {PatternName::UNIX_PATH, {R"(^(/|~/)[^ \n]+$)", {}, &kUnixPathScanner}},
    {PatternName::MD_HEADING, {R"((?m)^#{1,6} \S)", {.needs = {"# "}}}},
    {PatternName::MD_LINK, {R"(\[[^\]]+\]\([^)]+\))", {.needs = {"]("}}}},
    {PatternName::MD_BULLET, {R"((?m)^[-*] \S)", {.needs = {"- ", "* "}}, &kBulletLineScanner}},
    {PatternName::CHECKBOX_LINE,
     {R"((?m)^\s*(?:[-*+]\s+)?\[[ xX]?\]\s+\S)",
      {.needs = {"[]", "[ ]", "[x]", "[X]"}},
      &kCheckboxLineScanner}},
    {PatternName::TODO_LINE,
     {R"((?mi)^\s*(?:#+\s*)?(?:todo|to-do)\b)", {.words = {"todo", "to-do"}}, &kTodoLineScanner}},
    {PatternName::CODE_KEYWORD,
     {R"((?m)\b(fn|def|function|class|struct|impl|import|return|const|let|var|pub|void|if|else|for|while)\b)",
      {.words = {"fn", "def", "function", "class", "struct", "impl", "import", "return", "const", "let",
                 "var", "pub", "void", "if", "else", "for", "while"},
       .decides = true},
      &kCodeKeywordScanner}},
    {PatternName::LINE_END_PUNCT, {R"((?m)[;{}]\s*$)", {.needs = {";", "{", "}"}}, &kLineEndPunctScanner}},
    {PatternName::CODE_OPERATOR,
     {R"((=>|->|::|!=|==))", {.needs = {"=>", "->", "::", "!=", "=="}, .decides = true}}},
    {PatternName::YAML_KEY_LINE, {R"((?m)^[ \t]*[A-Za-z0-9_.-]+:\s)", {.needs = {":"}}, &kKeyLineScanner}},
    // The words of a prose line are counted on that line: with \s between
    // them, four key lines of one word each would read as two prose lines.
    {PatternName::YAML_PROSE_LINE,
     {R"((?m)^[ \t]*[A-Za-z][\w'.-]*:[ \t]+\S+[ \t]+\S+[ \t]+\S)", {.needs = {":"}}, &kProseKeyLineScanner}},
    {PatternName::INI_SECTION, {R"((?m)^\[[^\]\n]+\]\s*$)", {.needs = {"["}}, &kIniSectionScanner}},
    {PatternName::ISO_TIMESTAMP_LINE,
     {R"((?m)^[\[\(]?\d{4}[-/]\d{2}[-/]\d{2}[ T]\d{2}:\d{2})",
      {.needs = {":"}, .required = Shape::iso_stamp},
      &kIsoStampLineScanner}},
    {PatternName::SYSLOG_TIMESTAMP_LINE,
     {R"((?m)^[A-Z][a-z]{2} +\d{1,2} \d{2}:\d{2}:\d{2} )",
      {.needs = {":"}, .required = Shape::syslog_clock},
      &kSyslogStampLineScanner}},
    {PatternName::LOG_LEVEL,
     {R"(\b(ERROR|WARN(ING)?|INFO|DEBUG|TRACE|FATAL|PANIC)\b)",
      {.words = {"ERROR", "WARN", "WARNING", "INFO", "DEBUG", "TRACE", "FATAL", "PANIC"}, .decides = true}}},
    {PatternName::STACK_TRACE,
     {R"((Traceback \(most recent call last\)|^\s+at [\w.$<>]+\(|panicked at |^\s+File \x22))",
      {.needs = {"Traceback (most recent call last)", "panicked at "}, .or_leading_space = true}}},
};

// Also sizes NamedSlots, so there is exactly one slot for each row.
constexpr size_t kNamedPatternCount = sizeof kNamedPatterns / sizeof kNamedPatterns[0];

// Each row's name must equal its index, and the row count must equal STACK_TRACE + 1. Together
// these give one row for every enumerator up to the last, in enum order. For example, if VERSION
// and GEO_PAIR traded rows, row 10 would name GEO_PAIR (value 11) and the check would return
// false.
constexpr bool rows_follow_enum_order() {
  for (size_t i = 0; i < kNamedPatternCount; ++i) {
    if (static_cast<size_t>(kNamedPatterns[i].name) != i) return false;
  }
  return static_cast<size_t>(PatternName::STACK_TRACE) + 1 == kNamedPatternCount;
}
// Fails the build when the table is reordered, a row is dropped or a row is added without its
// enumerator. Without it, named_pattern would quietly return another pattern's regex and gate.
static_assert(rows_follow_enum_order(), "one row per pattern name, in enum order");

// Holds a vector, so it cannot be a constexpr table like kNamedPatterns and is built at run time
// instead.
struct CodeLanguageRow {
  std::string_view name;
  std::vector<GatedPattern> patterns;
};

// The table is built once, on the first call; static local initialisation makes that race-free.
// Rows follow the order of kCodeLanguageNames, which the language vote uses to break ties.
// named_gated_patterns hands out pointers to the GatedPattern elements, so the vectors must not be
// changed after they are built.
const std::vector<CodeLanguageRow>& code_language_rows() {
  static const std::vector<CodeLanguageRow> rows = {
      {"python",
       {{R"(\bdef \w+\()", {.needs = {"def "}}},
        {R"((?m)^import \w+|(?m)^from \w+ import )", {.needs = {"import "}}},
        {R"(\bself\.)", {.needs = {"self."}}},
        {R"(\belif\b)", {.words = {"elif"}, .decides = true}},
        {R"(\basync def\b)", {.words = {"async def"}, .decides = true}},
        {R"(\blambda \w+:)", {.needs = {"lambda "}}}}},
      {"rust",
       {{R"(\bfn \w+\()", {.needs = {"fn "}}},
        {R"(\blet mut\b)", {.words = {"let mut"}, .decides = true}},
        {R"(\bimpl \w)", {.needs = {"impl "}}},
        {R"(\bpub fn\b)", {.words = {"pub fn"}, .decides = true}},
        {R"(println!|\bvec!\[)", {.needs = {"println!", "vec!["}}},
        {R"(-> (Result|Option)\b)", {.needs = {"-> Result", "-> Option"}}},
        {R"(&(str|mut)\b)", {.needs = {"&str", "&mut"}}}}},
      {"javascript",
       {{R"(\bconst \w+\s*=)", {.needs = {"const "}}},
        {R"(=>\s*\{?)", {.needs = {"=>"}}},
        {R"(\bfunction\s+\w*\()", {.needs = {"function"}}},
        {R"(console\.log)", {.needs = {"console.log"}, .decides = true}},
        {R"(\blet \w+\s*=)", {.needs = {"let "}}},
        {R"(===|!==)", {.needs = {"===", "!=="}, .decides = true}}}},
      {"go",
       {{R"(\bfunc \w+\()", {.needs = {"func "}}},
        {R"(:=)", {.needs = {":="}, .decides = true}},
        {R"((?m)^package \w+)", {.needs = {"package "}}},
        {R"(\bfmt\.\w)", {.needs = {"fmt."}}},
        {R"(\bgo func\b)", {.words = {"go func"}, .decides = true}},
        {R"(\bchan \w)", {.needs = {"chan "}}}}},
      {"java",
       {{R"(\bpublic (class|static|void|final)\b)",
         {.words = {"public class", "public static", "public void", "public final"}, .decides = true}},
        {R"(System\.out\.)", {.needs = {"System.out."}, .decides = true}},
        {R"(@Override)", {.needs = {"@Override"}, .decides = true}},
        {R"(\bprivate \w+ \w+\s*;)", {.needs = {"private "}}},
        {R"(\bextends \w+|\bimplements \w+)", {.needs = {"extends ", "implements "}}}}},
      {"sql",
       {{R"((?is)\bselect\b.+\bfrom\b)", {.words = {"select"}}},
        {R"((?i)\bwhere \w)", {.words = {"where"}}},
        {R"((?i)\b(left |inner |outer )?join \w+ on\b)", {.needs = {"join "}}, &kSqlJoinScanner},
        {R"((?i)\binsert into\b)", {.words = {"insert into"}}},
        {R"((?i)\b(group|order) by\b)", {.words = {"group by", "order by"}}},
        {R"((?i)\bcreate (table|index)\b)", {.words = {"create table", "create index"}}}}},
      {"shell",
       {{R"((?m)^#!/bin/(ba|z|da)?sh)", {.needs = {"#!/bin/"}}},
        {R"(\$\(\w)", {.needs = {"$("}}},
        {R"((?m)^\s*(echo|cd|sudo|curl|grep) )", {.needs = {"echo ", "cd ", "sudo ", "curl ", "grep "}}},
        {R"(\| (grep|awk|sed|xargs)\b)", {.needs = {"| grep", "| awk", "| sed", "| xargs"}}},
        {R"((?m)^\s*export \w+=)", {.needs = {"export "}}},
        {R"(\bfi\b|\bdone\b|\besac\b)", {.words = {"fi", "done", "esac"}, .decides = true}}}},
      {"powershell",
       {{R"(\$env:\w+)", {.needs = {"$env:"}}},
        {R"(\b(Write|Get|Set|New|Remove|Invoke|Test)-[A-Z]\w+)",
         {.needs = {"Write-", "Get-", "Set-", "New-", "Remove-", "Invoke-", "Test-"}}},
        {R"(-ErrorAction\b|-Recurse\b|-Force\b)", {.needs = {"-ErrorAction", "-Recurse", "-Force"}}},
        {R"(\[Parameter\(|\bparam\()", {.needs = {"[Parameter(", "param("}}},
        {R"(\$PS\w+)", {.needs = {"$PS"}}}}},
      {"cpp",
       {{R"(#include\s*<)", {.needs = {"#include"}}},
        {R"(\bstd::\w)", {.needs = {"std::"}}},
        {R"(\bint main\s*\()", {.needs = {"int main"}}},
        {R"(\bprintf\s*\()", {.needs = {"printf"}}},
        {R"(\btemplate\s*<)", {.needs = {"template"}}},
        {R"(\bnullptr\b|->\s*\w+\(\))", {.needs = {"nullptr", "->"}}}}},
  };
  return rows;
}

// A named pattern compiled on first use, with its gate.
struct NamedSlot {
  // The gate is compiled here, when the slots are made. The regex is compiled from the row text
  // only when it is first asked for.
  explicit NamedSlot(const GatedPattern& row) : regex(row.text), gate(compile_gate(row)) {}
  SharedRegex regex;
  PatternGate gate;
};

using NamedSlots = std::array<std::unique_ptr<NamedSlot>, kNamedPatternCount>;

// Out of line, so that a look-up (hundreds per text) is a test and a load
// rather than a call that saves the registers the making needs.
[[gnu::noinline]] NamedSlots make_named_slots() {
  // Slot i is made from row i, so indexing by a PatternName's value reaches that name's slot.
  // Because of this loop, the first look-up of any name compiles the gates of every row.
  NamedSlots made;
  for (size_t i = 0; i < kNamedPatternCount; ++i)
    made[i] = std::make_unique<NamedSlot>(kNamedPatterns[i].pattern);
  return made;
}

// The name must be one of the listed enumerators, since its value indexes the slot array directly.
NamedSlot& named_slot(PatternName name) {
  // One slot per row, made on first use of any; SharedRegex makes the first
  // compilation of each race-free.
  static const NamedSlots slots = make_named_slots();
  return *slots[static_cast<size_t>(name)];
}

}  // namespace

// The first call for a name compiles its regex. Later calls return the same shared object.
const Regex& named_pattern(PatternName name) { return named_slot(name).regex.get(); }

// Reads the constant table directly, so it builds no slots and compiles nothing.
std::string_view named_pattern_text(PatternName name) {
  return kNamedPatterns[static_cast<size_t>(name)].pattern.text;
}

// The gate already exists once any name has been looked up. It lives as long as the static slots,
// so the returned reference stays valid.
const PatternGate& named_pattern_gate(PatternName name) { return named_slot(name).gate; }

// Read from the table without building slots. It is nullptr for rows that name no scanner, because
// GatedPattern's scanner defaults to null.
const AsciiScanner* named_pattern_scanner(PatternName name) {
  return kNamedPatterns[static_cast<size_t>(name)].pattern.scanner;
}

// Unlike the named patterns, every code-language pattern is compiled up front, on the first call,
// through Regex::compile_builtin. Later calls return the same table.
const std::vector<CodeLanguage>& CODE_LANGUAGES() {
  static const std::vector<CodeLanguage> table = [] {
    std::vector<CodeLanguage> compiled;
    for (const CodeLanguageRow& row : code_language_rows()) {
      // The name views the row's string literal, so it outlives the table. The three vectors start
      // empty.
      CodeLanguage language{row.name, {}, {}, {}};
      // Pattern, gate and scanner are pushed in the same step, so index k of patterns, gates and
      // scanners always describes the same row.
      for (const GatedPattern& pattern : row.patterns) {
        language.patterns.push_back(Regex::compile_builtin(pattern.text));
        language.gates.push_back(compile_gate(pattern));
        language.scanners.push_back(pattern.scanner);
      }
      // Moved so the compiled regexes and gates are not copied.
      compiled.push_back(std::move(language));
    }
    return compiled;
  }();
  return table;
}

// Lists the named rows first, in enum order, then each language's patterns in table order. Calling
// it builds code_language_rows if it does not exist yet, but compiles no regex or gate.
std::vector<const GatedPattern*> named_gated_patterns() {
  std::vector<const GatedPattern*> rows;
  for (const NamedPatternRow& row : kNamedPatterns) rows.push_back(&row.pattern);
  for (const CodeLanguageRow& language : code_language_rows()) {
    for (const GatedPattern& pattern : language.patterns) rows.push_back(&pattern);
  }
  return rows;
}

}  // namespace fenx
