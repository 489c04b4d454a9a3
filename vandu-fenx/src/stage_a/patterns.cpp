#include "stage_a/patterns.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fenx {

namespace {

struct NamedPatternRow {
  PatternName name;
  const char* text;
};

// Raw strings keep the patterns byte for byte as they are matched.
constexpr NamedPatternRow kNamedPatterns[] = {
    {PatternName::URL_WHOLE, R"((?i)^https?://\S+$)"},
    {PatternName::URL_WEB, R"((?i)\bhttps?://\S+)"},
    {PatternName::URL_ANY_SCHEME, R"((?i)\b[a-z][a-z0-9+.-]*://\S+)"},
    {PatternName::EMAIL_WHOLE, R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}$)"},
    {PatternName::EMAIL_ANY, R"(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}\b)"},
    {PatternName::PHONE_WHOLE, R"(^[+(]?\d[\d\s().-]{5,18}\d$)"},
    {PatternName::PHONE_ANY,
     R"(\+\d[\d ().-]{7,}\d|\(\d{3}\)[ ]?\d{3}[-. ]\d{4}|\b\d{3}[-.]\d{3}[-.]\d{4}\b)"},
    {PatternName::DATE_WHOLE, R"(^(\d{4}[-/.]\d{1,2}[-/.]\d{1,2}|\d{1,2}[-/.]\d{1,2}[-/.]\d{4})$)"},
    {PatternName::HEX_COLOR, R"(^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$)"},
    {PatternName::UUID, R"(^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$)"},
    {PatternName::VERSION, R"(^[vV]?\d+\.\d+\.\d+([-+][0-9A-Za-z.\-]+)?$)"},
    {PatternName::GEO_PAIR, R"(^(-?\d{1,2}(?:\.\d+)?),\s*(-?\d{1,3}(?:\.\d+)?)$)"},
    {PatternName::ETH_ADDRESS, R"(^0x[0-9a-fA-F]{40}$)"},
    {PatternName::BTC_ADDRESS, R"(^(bc1[ac-hj-np-z02-9]{20,60}|[13][A-HJ-NP-Za-km-z1-9]{25,34})$)"},
    {PatternName::MAC_ADDRESS, R"(^([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}$)"},
    {PatternName::VIN, R"(^[A-HJ-NPR-Z0-9]{17}$)"},
    {PatternName::CARD_WHOLE, R"(^[0-9][0-9 \-]{11,21}[0-9]$)"},
    {PatternName::CARD_CANDIDATE, R"(\b\d(?:[ -]?\d){12,18}\b)"},
    {PatternName::IBAN_CANDIDATE, R"(\b[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]){11,30}\b)"},
    {PatternName::IBAN_SHAPE, R"(^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$)"},
    {PatternName::UPS_TRACKING, R"(\b1Z[0-9A-Z]{16}\b)"},
    {PatternName::USPS_TRACKING, R"(\b9[2-5]\d{2}[ ]?\d{4}[ ]?\d{4}[ ]?\d{4}[ ]?\d{4}(?:[ ]?\d{2})?\b)"},
    {PatternName::TRACKING_CONTEXT,
     R"((?i)\btrack(?:ing)?(?:\s*(?:number|no|#|id))?\s*[:\s]\s*([0-9]{10,22})\b)"},
    {PatternName::OTP_BARE, R"(^\d{5,6}$|^\d{3}[ -]\d{3}$)"},
    {PatternName::OTP_CONTEXT,
     R"((?i)\b(?:verification|auth(?:entication)?|one[- ]?time|2fa|login|security)\s+code\b\D{0,20}(\d{4,8})\b|\b(?:code|otp|passcode)\s*(?:is|:)\s*(\d{4,8})\b)"},
    {PatternName::ASSIGNED_SECRET,
     // The value run is open-ended (not capped at 128 characters) so that a
     // long secret is covered whole when it is masked, and takes the
     // punctuation passwords hold. The key word may end a longer name
     // (AWS_SECRET_ACCESS_KEY, GITHUB_TOKEN): no word boundary before it.
     R"((?i)(api[_-]?key|apikey|secret[_-]?key|client[_-]?secret|access[_-]?key|secret|token|passwd|password|auth)\b["']?\s*[:=]\s*["']?([A-Za-z0-9+/=_.\-@#$!&%*^~?]{12,}))"},
    {PatternName::TOKEN_SHAPE, R"(^[A-Za-z0-9+/=_.\-]{20,128}$)"},
    {PatternName::WINDOWS_PATH, R"(^(?:[A-Za-z]:[\\/]|\\\\\w)[^<>:"|?*\n]*$)"},
    {PatternName::UNIX_PATH, R"(^(/|~/)[^ \n]+$)"},
    {PatternName::MD_HEADING, R"((?m)^#{1,6} \S)"},
    {PatternName::MD_LINK, R"(\[[^\]]+\]\([^)]+\))"},
    {PatternName::MD_BULLET, R"((?m)^[-*] \S)"},
    {PatternName::CHECKBOX_LINE, R"((?m)^\s*(?:[-*+]\s+)?\[[ xX]?\]\s+\S)"},
    {PatternName::TODO_LINE, R"((?mi)^\s*(?:#+\s*)?(?:todo|to-do)\b)"},
    {PatternName::CODE_KEYWORD,
     R"((?m)\b(fn|def|function|class|struct|impl|import|return|const|let|var|pub|void|if|else|for|while)\b)"},
    {PatternName::LINE_END_PUNCT, R"((?m)[;{}]\s*$)"},
    {PatternName::CODE_OPERATOR, R"((=>|->|::|!=|==))"},
    {PatternName::YAML_KEY_LINE, R"((?m)^[ \t]*[A-Za-z0-9_.-]+:\s)"},
    {PatternName::YAML_PROSE_LINE, R"((?m)^[ \t]*[A-Za-z][\w'.-]*:\s+\S+\s+\S+\s+\S)"},
    {PatternName::INI_SECTION, R"((?m)^\[[^\]\n]+\]\s*$)"},
    {PatternName::ISO_TIMESTAMP_LINE, R"((?m)^[\[\(]?\d{4}[-/]\d{2}[-/]\d{2}[ T]\d{2}:\d{2})"},
    {PatternName::SYSLOG_TIMESTAMP_LINE, R"((?m)^[A-Z][a-z]{2} +\d{1,2} \d{2}:\d{2}:\d{2} )"},
    {PatternName::LOG_LEVEL, R"(\b(ERROR|WARN(ING)?|INFO|DEBUG|TRACE|FATAL|PANIC)\b)"},
    {PatternName::STACK_TRACE,
     R"((Traceback \(most recent call last\)|^\s+at [\w.$<>]+\(|panicked at |^\s+File \x22))"},
};

constexpr size_t kNamedPatternCount = sizeof kNamedPatterns / sizeof kNamedPatterns[0];

constexpr bool rows_follow_enum_order() {
  for (size_t i = 0; i < kNamedPatternCount; ++i) {
    if (static_cast<size_t>(kNamedPatterns[i].name) != i) return false;
  }
  return static_cast<size_t>(PatternName::STACK_TRACE) + 1 == kNamedPatternCount;
}
static_assert(rows_follow_enum_order(), "one row per pattern name, in enum order");

struct CodeLanguageRow {
  std::string_view name;
  std::vector<const char*> patterns;
};

const std::vector<CodeLanguageRow>& code_language_rows() {
  static const std::vector<CodeLanguageRow> rows = {
      {"python",
       {R"(\bdef \w+\()", R"((?m)^import \w+|(?m)^from \w+ import )", R"(\bself\.)", R"(\belif\b)",
        R"(\basync def\b)", R"(\blambda \w+:)"}},
      {"rust",
       {R"(\bfn \w+\()", R"(\blet mut\b)", R"(\bimpl \w)", R"(\bpub fn\b)", R"(println!|\bvec!\[)",
        R"(-> (Result|Option)\b)", R"(&(str|mut)\b)"}},
      {"javascript",
       {R"(\bconst \w+\s*=)", R"(=>\s*\{?)", R"(\bfunction\s+\w*\()", R"(console\.log)", R"(\blet \w+\s*=)",
        R"(===|!==)"}},
      {"go",
       {R"(\bfunc \w+\()", R"(:=)", R"((?m)^package \w+)", R"(\bfmt\.\w)", R"(\bgo func\b)", R"(\bchan \w)"}},
      {"java",
       {R"(\bpublic (class|static|void|final)\b)", R"(System\.out\.)", R"(@Override)",
        R"(\bprivate \w+ \w+\s*;)", R"(\bextends \w+|\bimplements \w+)"}},
      {"sql",
       {R"((?is)\bselect\b.+\bfrom\b)", R"((?i)\bwhere \w)", R"((?i)\b(left |inner |outer )?join \w+ on\b)",
        R"((?i)\binsert into\b)", R"((?i)\b(group|order) by\b)", R"((?i)\bcreate (table|index)\b)"}},
      {"shell",
       {R"((?m)^#!/bin/(ba|z|da)?sh)", R"(\$\(\w)", R"((?m)^\s*(echo|cd|sudo|curl|grep) )",
        R"(\| (grep|awk|sed|xargs)\b)", R"((?m)^\s*export \w+=)", R"(\bfi\b|\bdone\b|\besac\b)"}},
      {"powershell",
       {R"(\$env:\w+)", R"(\b(Write|Get|Set|New|Remove|Invoke|Test)-[A-Z]\w+)",
        R"(-ErrorAction\b|-Recurse\b|-Force\b)", R"(\[Parameter\(|\bparam\()", R"(\$PS\w+)"}},
      {"cpp",
       {R"(#include\s*<)", R"(\bstd::\w)", R"(\bint main\s*\()", R"(\bprintf\s*\()", R"(\btemplate\s*<)",
        R"(\bnullptr\b|->\s*\w+\(\))"}},
  };
  return rows;
}

[[noreturn]] void fail_builtin(const char* pattern, const std::string& error) {
  std::fprintf(stderr, "internal error: built-in pattern %s does not compile: %s\n", pattern, error.c_str());
  std::abort();
}

}  // namespace

const Regex& named_pattern(PatternName name) {
  // One lazily compiled slot per row; SharedRegex makes first use race-free.
  static const auto slots = [] {
    std::array<std::unique_ptr<SharedRegex>, kNamedPatternCount> made;
    for (size_t i = 0; i < kNamedPatternCount; ++i)
      made[i] = std::make_unique<SharedRegex>(kNamedPatterns[i].text);
    return made;
  }();
  return slots[static_cast<size_t>(name)]->get();
}

std::string_view named_pattern_text(PatternName name) {
  return kNamedPatterns[static_cast<size_t>(name)].text;
}

const PatternGate& named_pattern_gate(PatternName name) {
  static const auto gates = [] {
    std::array<const PatternGate*, kNamedPatternCount> found{};
    for (size_t i = 0; i < kNamedPatternCount; ++i) found[i] = &gate_for(kNamedPatterns[i].text);
    return found;
  }();
  return *gates[static_cast<size_t>(name)];
}

const std::vector<CodeLanguage>& CODE_LANGUAGES() {
  static const std::vector<CodeLanguage> table = [] {
    std::vector<CodeLanguage> compiled;
    for (const CodeLanguageRow& row : code_language_rows()) {
      CodeLanguage language{row.name, {}, {}};
      for (const char* text : row.patterns) {
        auto regex = Regex::compile(text);
        if (!regex) fail_builtin(text, regex.error());
        language.patterns.push_back(std::move(regex).value());
        language.gates.push_back(&gate_for(text));
      }
      compiled.push_back(std::move(language));
    }
    return compiled;
  }();
  return table;
}

}  // namespace fenx
