// The Markdown and JSON renderings of an evaluation report.
#include "evaluation/eval_report.h"

#include <gtest/gtest.h>

namespace fenx {
namespace {

// Builds a row whose ok flag is just gold == predicted. label_ok is set true and every other field
// keeps its default, so each test sets times, tags, review and signals afterwards.
EvalRow row(std::string path, std::string gold, std::string predicted, float confidence) {
  EvalRow r;
  r.path = std::move(path);
  // ok is computed before the two moves below, because comparing after them would read moved-from
  // strings.
  r.ok = gold == predicted;
  r.gold = std::move(gold);
  r.predicted = std::move(predicted);
  r.confidence = confidence;
  r.label_ok = true;
  return r;
}

// An empty report renders the 0/0 rates as NaN%, secret recall as 100.0% and macro-F1 as 0.000. It
// keeps the per-category header with no rows and still prints the misses heading with a count of
// 0.
TEST(EvalMarkdown, NoItems) {
  const std::string text = eval_markdown(summarize_eval({}), "T");
  EXPECT_EQ(text,
            "# T\n\n"
            "**0 items** \u00b7 accuracy **NaN%** \u00b7 macro-F1 **0.000** \u00b7 secret recall **100.0%** "
            "(0 items) "
            "\u00b7 label recall NaN% \u00b7 required-tag pass NaN% \u00b7 needs_review NaN% \u00b7 p50 0 ms "
            "\u00b7 p95 0 ms\n\n"
            "## Per-category\n\n"
            "| category | tp | fp | fn | precision | recall | F1 |\n"
            "|---|---|---|---|---|---|---|\n"
            "\n## Misses (0)\n\n");
}

// In JSON the NaN rates become null, while secret_recall and pii_precision stay 1.0. An empty map
// and an empty list print as {} and [] on one line.
TEST(EvalJson, NoItems) {
  EXPECT_EQ(eval_report_json(summarize_eval({})),
            "{\n"
            "  \"items\": 0,\n"
            "  \"correct\": 0,\n"
            "  \"accuracy\": null,\n"
            "  \"macro_f1\": 0.0,\n"
            "  \"secret_recall\": 1.0,\n"
            "  \"secret_items\": 0,\n"
            "  \"pii_precision\": 1.0,\n"
            "  \"pii_recall\": null,\n"
            "  \"tag_recall\": null,\n"
            "  \"needs_review_rate\": null,\n"
            "  \"p50_ms\": 0,\n"
            "  \"p95_ms\": 0,\n"
            "  \"per_category\": {},\n"
            "  \"rows\": []\n"
            "}");
}

// One hit and two misses. Predictions url, unsorted, url give url tp 1 and fp 1, so precision 0.5,
// recall 1 and F1 0.667. Macro-F1 0.222 averages that with the 0 scores of api_key and code, while
// unsorted, which is only predicted, stays out. Times 3, 0, 0 give p50 and p95 of 0.
EvalReport mixed_report() {
  std::vector<EvalRow> rows;
  rows.push_back(row("ok|1.txt", "url", "url", 0.85f));
  rows.back().total_ms = 3;
  rows.push_back(row("miss.txt", "api_key", "unsorted", 0.125f));
  // The second tag packs a quote, a backslash, a newline, U+0001, U+0085 and é, so both renderers'
  // escaping is exercised.
  rows.back().missing_tags = {"secret", "a\"b\\c\n\x01\xc2\x85\xc3\xa9"};
  rows.back().needs_review = true;
  rows.push_back(row("sig.txt", "code", "url", 0.5f));
  // The pipe inside a signal checks that Markdown table cells are written without escaping.
  rows.back().top_signals = {"kind:url=0.90", "x|y=0.31"};
  return summarize_eval(std::move(rows));
}

TEST(EvalMarkdown, TablesMissesAndMissingTags) {
  EXPECT_EQ(
      eval_markdown(mixed_report(), "fenx eval \u2014 m.json (3 items, ml=false, ocr=false)"),
      "# fenx eval \u2014 m.json (3 items, ml=false, ocr=false)\n\n"
      "**3 items** \u00b7 accuracy **33.3%** \u00b7 macro-F1 **0.222** \u00b7 secret recall **0.0%** (1 "
      "items) "
      "\u00b7 label recall 100.0% \u00b7 required-tag pass 66.7% \u00b7 needs_review 33.3% \u00b7 p50 0 ms "
      "\u00b7 p95 0 ms\n\n"
      "## Per-category\n\n"
      "| category | tp | fp | fn | precision | recall | F1 |\n"
      "|---|---|---|---|---|---|---|\n"
      "| api_key | 0 | 0 | 1 | 0.00 | 0.00 | 0.00 |\n"
      "| code | 0 | 0 | 1 | 0.00 | 0.00 | 0.00 |\n"
      "| unsorted | 0 | 1 | 0 | 0.00 | 0.00 | 0.00 |\n"
      "| url | 1 | 1 | 0 | 0.50 | 1.00 | 0.67 |\n"
      "\n## Misses (2)\n\n"
      "| item | gold | predicted | conf | signals |\n"
      "|---|---|---|---|---|\n"
      "| miss.txt | api_key | unsorted | 0.12 |  |\n"
      "| sig.txt | code | url | 0.50 | kind:url=0.90; x|y=0.31 |\n"
      "\n## Missing required vandu_tags (1)\n\n"
      "- miss.txt: missing [\"secret\", \"a\\\"b\\\\c\\n\\u{1}\\u{85}\u00e9\"]\n");
}

TEST(EvalJson, FieldsInRecordOrder) {
  EXPECT_EQ(eval_report_json(mixed_report()),
            R"({
  "items": 3,
  "correct": 1,
  "accuracy": 0.33333334,
  "macro_f1": 0.22222222,
  "secret_recall": 0.0,
  "secret_items": 1,
  "pii_precision": 1.0,
  "pii_recall": 1.0,
  "tag_recall": 0.6666667,
  "needs_review_rate": 0.33333334,
  "p50_ms": 0,
  "p95_ms": 0,
  "per_category": {
    "api_key": {
      "tp": 0,
      "fp": 0,
      "fn_": 1,
      "precision": 0.0,
      "recall": 0.0,
      "f1": 0.0
    },
    "code": {
      "tp": 0,
      "fp": 0,
      "fn_": 1,
      "precision": 0.0,
      "recall": 0.0,
      "f1": 0.0
    },
    "unsorted": {
      "tp": 0,
      "fp": 1,
      "fn_": 0,
      "precision": 0.0,
      "recall": 0.0,
      "f1": 0.0
    },
    "url": {
      "tp": 1,
      "fp": 1,
      "fn_": 0,
      "precision": 0.5,
      "recall": 1.0,
      "f1": 0.6666667
    }
  },
  "rows": [
    {
      "path": "ok|1.txt",
      "gold": "url",
      "predicted": "url",
      "confidence": 0.85,
      "ok": true,
      "needs_review": false,
      "missing_tags": [],
      "label_ok": true,
      "total_ms": 3,
      "top_signals": []
    },
    {
      "path": "miss.txt",
      "gold": "api_key",
      "predicted": "unsorted",
      "confidence": 0.125,
      "ok": false,
      "needs_review": true,
      "missing_tags": [
        "secret",
        "a\"b\\c\n\u0001)"
            "\xc2\x85\xc3\xa9"
            R"("
      ],
      "label_ok": true,
      "total_ms": 0,
      "top_signals": []
    },
    {
      "path": "sig.txt",
      "gold": "code",
      "predicted": "url",
      "confidence": 0.5,
      "ok": false,
      "needs_review": false,
      "missing_tags": [],
      "label_ok": true,
      "total_ms": 0,
      "top_signals": [
        "kind:url=0.90",
        "x|y=0.31"
      ]
    }
  ]
})");
}

}  // namespace
}  // namespace fenx
