/*
 * Lower-cases the recognised text and counts how many receipt keywords occur in it as substrings.
 * Enough keywords, together with enough price matches in the unlowered text, give a receipt vote.
 * A word count and coverage both at their minimums give a document-scan vote, and a text may give
 * both votes or neither.
 */
#include "stage_a/ocr_signals.h"

#include <utf8proc.h>

#include <array>
#include <string>
#include <string_view>

#include "util/regex_engine.h"

namespace fenx {

namespace {

constexpr auto kReceiptKeywords = std::to_array<std::string_view>(
    {"total", "subtotal", "tax", "change", "cash", "visa", "mastercard", "receipt", "qty", "amount due",
     "invoice", "payment", "tender", "balance"});
constexpr size_t kMinKeywords = 2;
constexpr size_t kMinPrices = 2;
constexpr float kReceiptScore = 0.6f;
constexpr uint32_t kMinDocumentWords = 60;
constexpr float kMinDocumentCoverage = 0.12f;
constexpr float kDocumentScore = 0.45f;

const SharedRegex kPrice{R"([$€£]\s?\d+[.,]\d{2}|\b\d+[.,]\d{2}\b)"};

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t i = 0, n = static_cast<utf8proc_ssize_t>(text.size());
  while (i < n) {
    utf8proc_int32_t c;
    utf8proc_ssize_t len = utf8proc_iterate(bytes + i, n - i, &c);
    // A byte that is not valid UTF-8 is copied as it is and passed alone, so the characters after
    // it are still lowered.
    if (len <= 0) {
      out.push_back(text[static_cast<size_t>(i)]);
      ++i;
      continue;
    }
    // U+0130 is the one character whose full lower-case form is two:
    // "i" and a combining dot above.
    if (c == 0x130) {
      out += "i\u0307";
      i += len;
      continue;
    }
    utf8proc_uint8_t buf[4];
    // utf8proc_tolower maps one code point to one, which is why U+0130 is handled above; its
    // encoding takes at most four bytes.
    utf8proc_ssize_t w = utf8proc_encode_char(utf8proc_tolower(c), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(w));
    i += len;
  }
  return out;
}

}  // namespace

std::vector<Signal> ocr_signals(const OcrResult& result) {
  std::vector<Signal> votes;
  std::string lower = unicode_lower(result.text);
  size_t keywords = 0;
  for (auto k : kReceiptKeywords)
    if (lower.find(k) != std::string::npos) ++keywords;
  if (keywords >= kMinKeywords && kPrice->count(result.text) >= kMinPrices)
    votes.push_back(make_signal("receipt", kReceiptScore, Stage::a_image, "ocr:receipt_keywords"));
  if (result.word_count >= kMinDocumentWords && result.coverage >= kMinDocumentCoverage)
    votes.push_back(make_signal("document_scan", kDocumentScore, Stage::a_image, "ocr:text_density"));
  return votes;
}

}  // namespace fenx
