/*
 * Compiles and runs the patterns used for splitting and replacing. A literal is matched with plain
 * string search. A regex is compiled once with Oniguruma and held through a shared_ptr, so copies
 * of a Pattern share one compiled form. Oniguruma is initialised once per process before the first
 * compile, and each thread searches with its own match region. replace_all is built on find_all.
 */
#include "pattern.h"

#include <oniguruma.h>

#include <mutex>

#include "unicode_chars.h"

namespace fenx::tok {

// Owns the compiled regex; onig_free runs when the last Pattern sharing it is destroyed.
struct Pattern::Compiled {
  regex_t* reg = nullptr;
  ~Compiled() {
    if (reg) onig_free(reg);
  }
};

namespace {
void init_oniguruma_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
    onig_initialize(encodings, 1);
  });
}

// A region per thread: searching shares the compiled pattern, never the region.
struct RegionHolder {
  OnigRegion* region = onig_region_new();
  ~RegionHolder() { onig_region_free(region, 1); }
};
OnigRegion* thread_region() {
  thread_local RegionHolder holder;
  return holder.region;
}
}  // namespace

Result<Pattern> Pattern::literal(std::string text) {
  Pattern p;
  p.literal_ = std::move(text);
  return p;
}

Result<Pattern> Pattern::regex(std::string_view source) {
  init_oniguruma_once();
  auto compiled = std::make_shared<Compiled>();
  OnigErrorInfo info;
  auto* start = reinterpret_cast<const OnigUChar*>(source.data());
  int rc = onig_new(&compiled->reg, start, start + source.size(), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8,
                    ONIG_SYNTAX_DEFAULT, &info);
  if (rc != ONIG_NORMAL) {
    // Reset to null so that ~Compiled skips onig_free after a failed compile.
    compiled->reg = nullptr;
    OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN];
    onig_error_code_to_str(message, rc, &info);
    return make_error("invalid pattern \"" + std::string(source) + "\": " + reinterpret_cast<char*>(message));
  }
  Pattern p;
  p.regex_ = std::move(compiled);
  return p;
}

Result<Pattern> Pattern::from_json(const JsonValue& v) {
  if (const JsonValue* s = v.find("String"); s && s->is_string()) return literal(std::string(s->as_string()));
  if (const JsonValue* r = v.find("Regex"); r && r->is_string()) return regex(r->as_string());
  return make_error("a pattern must be {\"String\": ...} or {\"Regex\": ...}");
}

std::vector<Span> Pattern::find_all(std::string_view text) const {
  std::vector<Span> out;
  if (!regex_) {
    // An empty literal yields no matches. Without this return, find would match at the same
    // position forever, because at would advance by zero.
    if (literal_.empty()) return out;
    // Each search resumes after the previous match, so matches never overlap. For example, "aa" in
    // "aaa" is found once, at 0.
    for (size_t at = text.find(literal_); at != std::string_view::npos; at = text.find(literal_, at)) {
      out.push_back({at, at + literal_.size()});
      at += literal_.size();
    }
    return out;
  }
  auto* str = reinterpret_cast<const OnigUChar*>(text.data());
  const OnigUChar* end = str + text.size();
  OnigRegion* region = thread_region();
  size_t pos = 0;
  // Allowing pos to equal the size lets a search start at the very end, where only an empty match
  // can occur.
  while (pos <= text.size()) {
    // The whole text is the subject, with the search starting at pos, so anchors and look-behind
    // still see the text before pos. A negative result ends the loop.
    int r = onig_search(regex_->reg, str, end, str + pos, end, region, ONIG_OPTION_NONE);
    if (r < 0) break;
    size_t b = static_cast<size_t>(region->beg[0]);
    size_t e = static_cast<size_t>(region->end[0]);
    if (e == b) {
      // An empty match yields nothing; step over one character to go on.
      if (b >= text.size()) break;
      // Advances by the byte length of the character at b, so the next search never starts inside
      // a multi-byte character.
      pos = b + utf8_length(static_cast<unsigned char>(text[b]));
      continue;
    }
    out.push_back({b, e});
    pos = e;
  }
  return out;
}

bool Pattern::replace_all(std::string& text, std::string_view content) const {
  auto spans = find_all(text);
  // With no match, text is left untouched.
  if (spans.empty()) return false;
  std::string out;
  size_t last = 0;
  for (const Span& s : spans) {
    // Copies the text between the previous match and this one, then the replacement. This relies
    // on find_all returning spans sorted and non-overlapping.
    out.append(text, last, s.begin - last);
    out += content;
    last = s.end;
  }
  out.append(text, last, std::string::npos);
  text = std::move(out);
  return true;
}

}  // namespace fenx::tok
