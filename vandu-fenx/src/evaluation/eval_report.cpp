/*
 * Renders an evaluation report in two ways. The Markdown form has a one-line summary, a
 * per-category table, a table of missed items and a list of items lacking required tags. The JSON
 * form goes through JsonEmitter, with keys in a fixed order, a nested object per category and one
 * object per row. The JSON helpers each write one complete value, so every begin call has its
 * matching end.
 */
#include "evaluation/eval_report.h"

#include <algorithm>
#include <cstdio>

#include "json/json_writer.h"
#include "util/text_columns.h"

namespace fenx {

namespace {

constexpr float kPercent = 100.0f;

std::string count(uint64_t value) { return std::to_string(value); }

// The share scaled in single precision, as the summary line shows it.
std::string percent(float share) { return fixed(share * kPercent, 1); }

void append_hex(std::string& out, uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "\\u{%x}", code);
  out += text;
}

// A list of tags as `["a", "b"]`: quotes, backslashes and control
// characters escaped so that odd tags stay readable on one line.
std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    const std::string& item = items[i];
    for (size_t k = 0; k < item.size(); ++k) {
      const auto byte = static_cast<unsigned char>(item[k]);
      switch (byte) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\0':
          out += "\\0";
          break;
        default:
          // The remaining C0 control bytes and DEL are written as hex escapes.
          if (byte < 0x20 || byte == 0x7f) {
            append_hex(out, byte);
          } else if (byte == 0xc2 && k + 1 < item.size() && static_cast<unsigned char>(item[k + 1]) >= 0x80 &&
                     static_cast<unsigned char>(item[k + 1]) <= 0x9f) {
            // U+0080..U+009F, the second block of control characters.
            append_hex(out, static_cast<unsigned char>(item[++k]));
          } else {
            // Every other byte is copied as is, so multibyte UTF-8 characters stay whole.
            out += item[k];
          }
      }
    }
    out += '"';
  }
  return out + "]";
}

void string_list(JsonEmitter& json, const std::vector<std::string>& items) {
  json.begin_array();
  for (const std::string& item : items) json.string_value(item);
  json.end_array();
}

void category_stats(JsonEmitter& json, const CategoryStats& stats) {
  json.begin_object();
  json.key("tp");
  json.u64_value(stats.tp);
  json.key("fp");
  json.u64_value(stats.fp);
  // The key keeps the field's trailing underscore.
  json.key("fn_");
  json.u64_value(stats.fn_);
  json.key("precision");
  json.f32_value(stats.precision);
  json.key("recall");
  json.f32_value(stats.recall);
  json.key("f1");
  json.f32_value(stats.f1);
  json.end_object();
}

void eval_row(JsonEmitter& json, const EvalRow& row) {
  json.begin_object();
  json.key("path");
  json.string_value(row.path);
  json.key("gold");
  json.string_value(row.gold);
  json.key("predicted");
  json.string_value(row.predicted);
  json.key("confidence");
  json.f32_value(row.confidence);
  json.key("ok");
  json.bool_value(row.ok);
  json.key("needs_review");
  json.bool_value(row.needs_review);
  json.key("missing_tags");
  string_list(json, row.missing_tags);
  json.key("label_ok");
  json.bool_value(row.label_ok);
  json.key("total_ms");
  json.u64_value(row.total_ms);
  json.key("top_signals");
  string_list(json, row.top_signals);
  json.end_object();
}

}  // namespace

std::string eval_markdown(const EvalReport& report, std::string_view title) {
  std::string out = "# " + std::string(title) + "\n\n";
  // Middle dots separate the summary figures. "label recall" shows pii_recall, and pii_precision
  // does not appear in the Markdown at all.
  out += "**" + count(report.items) + " items** \u00b7 accuracy **" + percent(report.accuracy) +
         "%** \u00b7 macro-F1 **" + fixed(report.macro_f1, 3) + "** \u00b7 secret recall **" +
         percent(report.secret_recall) + "%** (" + count(report.secret_items) +
         " items) \u00b7 label recall " + percent(report.pii_recall) + "% \u00b7 required-tag pass " +
         percent(report.tag_recall) + "% \u00b7 needs_review " + percent(report.needs_review_rate) +
         "% \u00b7 p50 " + count(report.p50_ms) + " ms \u00b7 p95 " + count(report.p95_ms) + " ms\n\n";

  out +=
      "## Per-category\n\n| category | tp | fp | fn | precision | recall | F1 "
      "|\n|---|---|---|---|---|---|---|\n";
  // Categories come in the map's order, ids ascending by bytes.
  for (const auto& [id, stats] : report.per_category) {
    out += "| " + id + " | " + count(stats.tp) + " | " + count(stats.fp) + " | " + count(stats.fn_) + " | " +
           fixed(stats.precision, 2) + " | " + fixed(stats.recall, 2) + " | " + fixed(stats.f1, 2) + " |\n";
  }

  const auto misses =
      std::count_if(report.rows.begin(), report.rows.end(), [](const EvalRow& row) { return !row.ok; });
  // The misses heading appears even when the count is zero; only the table is left out then.
  out += "\n## Misses (" + count(static_cast<uint64_t>(misses)) + ")\n\n";
  if (misses > 0) {
    out += "| item | gold | predicted | conf | signals |\n|---|---|---|---|---|\n";
    for (const EvalRow& row : report.rows) {
      if (row.ok) continue;
      out += "| " + row.path + " | " + row.gold + " | " + row.predicted + " | " + fixed(row.confidence, 2) +
             " | " + join(row.top_signals, "; ") + " |\n";
    }
  }

  const auto lacking = std::count_if(report.rows.begin(), report.rows.end(),
                                     [](const EvalRow& row) { return !row.missing_tags.empty(); });
  // This section is left out entirely when every item carries its required tags.
  if (lacking > 0) {
    out += "\n## Missing required vandu_tags (" + count(static_cast<uint64_t>(lacking)) + ")\n\n";
    for (const EvalRow& row : report.rows)
      if (!row.missing_tags.empty())
        out += "- " + row.path + ": missing " + quoted_list(row.missing_tags) + "\n";
  }
  return out;
}

std::string eval_report_json(const EvalReport& report) {
  // Keys are written in the order of the report's fields, with pii_precision included.
  JsonEmitter json(JsonLayout::pretty);
  json.begin_object();
  json.key("items");
  json.u64_value(report.items);
  json.key("correct");
  json.u64_value(report.correct);
  json.key("accuracy");
  json.f32_value(report.accuracy);
  json.key("macro_f1");
  json.f32_value(report.macro_f1);
  json.key("secret_recall");
  json.f32_value(report.secret_recall);
  json.key("secret_items");
  json.u64_value(report.secret_items);
  json.key("pii_precision");
  json.f32_value(report.pii_precision);
  json.key("pii_recall");
  json.f32_value(report.pii_recall);
  json.key("tag_recall");
  json.f32_value(report.tag_recall);
  json.key("needs_review_rate");
  json.f32_value(report.needs_review_rate);
  json.key("p50_ms");
  json.u64_value(report.p50_ms);
  json.key("p95_ms");
  json.u64_value(report.p95_ms);
  json.key("per_category");
  json.begin_object();
  for (const auto& [id, stats] : report.per_category) {
    json.key(id);
    category_stats(json, stats);
  }
  json.end_object();
  json.key("rows");
  json.begin_array();
  for (const EvalRow& row : report.rows) eval_row(json, row);
  json.end_array();
  json.end_object();
  return json.take();
}

}  // namespace fenx
