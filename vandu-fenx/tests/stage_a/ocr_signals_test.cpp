/*
 * Checks the signals raised from an OCR result, flattened to "category/note" strings: a receipt
 * signal from keywords and prices in the text, and a document-scan signal from the two numeric
 * fields.
 */
#include "stage_a/ocr_signals.h"

#include <gtest/gtest.h>

namespace {

// Flattening keeps the order, so a whole list of signals compares in one EXPECT_EQ.
std::vector<std::string> notes(const fenx::OcrResult& r) {
  std::vector<std::string> out;
  for (const auto& s : fenx::ocr_signals(r)) out.push_back(s.category + "/" + s.note);
  return out;
}

TEST(OcrSignals, ReceiptNeedsTwoKeywordsAndTwoPrices) {
  using V = std::vector<std::string>;
  EXPECT_EQ(notes({"Subtotal 12.50 Total 13.10", 4, 0.0f}), V{"receipt/ocr:receipt_keywords"});
  EXPECT_EQ(notes({"TOTAL $5", 2, 0.0f}), V{});
  EXPECT_EQ(notes({"TAX \u20ac 3,20 CASH 4.00", 4, 0.0f}), V{"receipt/ocr:receipt_keywords"});
  // Keywords are found after Unicode lower-casing.
  EXPECT_EQ(notes({"\u0130NVOICE PAYMENT 1.00 2.00", 4, 0.0f}), V{});
  EXPECT_EQ(notes({"INVOICE PAYMENT 1.00 2.00", 4, 0.0f}), V{"receipt/ocr:receipt_keywords"});
}

TEST(OcrSignals, DocumentScanAtSixtyWordsAndTwelvePercentCoverage) {
  using V = std::vector<std::string>;
  EXPECT_EQ(notes({"words", 60, 0.12f}), V{"document_scan/ocr:text_density"});
  // Each threshold is needed alone: 59 misses by one even at 0.9, and 0.11 misses even at 500.
  EXPECT_EQ(notes({"words", 59, 0.9f}), V{});
  EXPECT_EQ(notes({"words", 500, 0.11f}), V{});
  // Both signals can fire together, with the receipt signal listed first.
  EXPECT_EQ(notes({"total tax 1.00 2.00", 60, 0.5f}),
            (V{"receipt/ocr:receipt_keywords", "document_scan/ocr:text_density"}));
}

}  // namespace
