#include "pipeline/item_pipeline.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "extraction/html_text.h"
#include "extraction/mime_sniffer.h"
#include "extraction/office_text.h"
#include "extraction/pdf_text.h"
#include "extraction/sniffing.h"
#include "extraction/text_encoding.h"
#include "pipeline/fusion.h"
#include "pipeline/image_road.h"
#include "pipeline/item_context.h"
#include "pipeline/labeler_stage.h"
#include "pipeline/text_form.h"
#include "pipeline/text_road.h"
#include "platform/files.h"
#include "record/created_at.h"
#include "stage_a/personal_data.h"
#include "stage_a/redaction.h"
#include "stage_a/trim.h"
#include "taxonomy/tag_slugs.h"
#include "util/blake3_hash.h"
#include "util/stage_timer.h"
#include "util/system_error_text.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr float kOwnWeight = 1.0f;
// An extracted text's votes outweigh the file-kind vote it came with.
constexpr float kFallbackScore = 0.35f;
// An image borrows the vault tags of text categories scored at least this.
constexpr float kBorrowedTagScore = 0.25f;
// What a text item's error names in place of a path.
constexpr std::string_view kTextItemName = "classify text";

// Bytes that are UTF-8 already are the text as they are: a large item is
// not held twice.
std::string utf8_text(std::string bytes) {
  if (is_valid_utf8(bytes)) return bytes;
  return decode_utf8_lossy(bytes);
}

std::string file_text(std::string bytes) {
  if (utf16_text_order(bytes)) return decode_file_text(bytes);
  return utf8_text(std::move(bytes));
}

void run_own_text(Pipeline& pipeline, std::string text, ItemContext& ctx) {
  process_text(pipeline, text, kOwnWeight, true, ctx);
  ctx.own_text = std::move(text);
}

// White space and invisible characters before a page's first tag are not
// its content.
bool starts_as_html(std::string_view text) {
  std::string head(trim_text(text).substr(0, 14));
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return head.rfind("<!doctype html", 0) == 0 || head.rfind("<html", 0) == 0;
}

void run_text_file(Pipeline& pipeline, std::string bytes, ItemContext& ctx) {
  std::string text = in_plain_form(file_text(std::move(bytes)));
  if (starts_as_html(text)) {
    StageTimer clock;
    auto extracted = html_to_text(text);
    if (extracted) {
      ctx.timings.extract = clock.elapsed_ms();
      ctx.mime = "text/html";
      ctx.extracted_text = *extracted;
      process_text(pipeline, *extracted, kOwnWeight, false, ctx);
      return;
    }
  }
  run_own_text(pipeline, std::move(text), ctx);
}

void run_document(Pipeline& pipeline, std::string_view bytes, const SniffResult& sniffed, ItemContext& ctx) {
  StageTimer clock;
  auto extracted = sniffed.kind == FileKind::Pdf ? pdf_text(bytes) : office_text(bytes);
  ctx.timings.extract = clock.elapsed_ms();
  if (!extracted) {
    for (const auto& s : sniffed.signals) ctx.signals.push_back(s);
    return;
  }
  for (const auto& s : sniffed.signals)
    ctx.signals.push_back(make_signal(s.category, kFallbackScore, s.stage, s.note + ":fallback"));
  ctx.extracted_text = *extracted;
  process_text(pipeline, *extracted, kOwnWeight, false, ctx);
}

void run_file(Pipeline& pipeline, std::string bytes, ItemContext& ctx) {
  StageTimer clock;
  SniffResult sniffed = sniff_kind(bytes);
  ctx.timings.stage_a += clock.elapsed_ms();
  ctx.mime = sniffed.mime;
  switch (sniffed.kind) {
    case FileKind::Image:
      process_image(pipeline, bytes, ctx);
      break;
    case FileKind::Text:
      run_text_file(pipeline, std::move(bytes), ctx);
      break;
    case FileKind::Pdf:
    case FileKind::Office:
      run_document(pipeline, bytes, sniffed, ctx);
      break;
    case FileKind::Archive:
    case FileKind::Binary:
      for (const auto& s : sniffed.signals) ctx.signals.push_back(s);
      break;
  }
}

void borrow_text_category_tags(const Pipeline& pipeline, const CategoryResult& category, ItemContext& ctx) {
  for (const auto& [id, score] : category.scores) {
    if (score < kBorrowedTagScore || id == category.primary) continue;
    const Category* known = find_category(pipeline.taxonomy, id);
    if (!known || known->modality != Modality::text) continue;
    for (const auto& tag : known->vandu_tags) ctx.extra_tags.push_back(tag);
  }
}

// The preview comes from the first line with text of the masked text, so
// only a start of the text is masked for it: one that holds a whole line
// after its first text and cuts no secret in two. The start doubles until it
// does; a text of short lines is never copied whole.
constexpr size_t kPreviewWindowBytes = 4096;

std::string masked_preview(std::string_view text, const std::vector<SecretMatch>& secrets) {
  for (size_t window = kPreviewWindowBytes;; window *= 2) {
    size_t end = std::min(window, text.size());
    for (const SecretMatch& m : secrets) {
      if (m.start < end && m.end > end && m.end <= text.size()) end = m.end;
    }
    // redact_text leaves out the matches that end beyond the start it gets.
    const std::string masked = redact_text(text.substr(0, end), secrets);
    if (end == text.size()) return preview_line(masked);
    const std::string_view rest = trim_unicode_space_start(masked);
    if (!rest.empty() && rest.find('\n') != std::string_view::npos) return preview_line(masked);
  }
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

PathKind path_kind_from_text(std::string_view text) {
  if (text == "file") return PathKind::file;
  if (text == "image") return PathKind::image;
  if (text == "string") return PathKind::string;
  return PathKind::automatic;
}

ClassifiedItem classify_item(Pipeline& pipeline, ItemInput input) {
  // The identity is the digest of the bytes as they came, taken before the
  // text roads take the bytes over.
  std::string item_id = "blake3:" + blake3_hex(input.content);
  StageTimer total_clock;
  ItemContext ctx;

  switch (input.source_kind) {
    case SourceKind::string:
    case SourceKind::textblob:
      ctx.mime = "text/plain";
      run_own_text(
          pipeline,
          in_plain_form(input.known_utf8 ? std::move(input.content) : utf8_text(std::move(input.content))),
          ctx);
      break;
    case SourceKind::image:
      process_image(pipeline, input.content, ctx);
      break;
    case SourceKind::file:
      run_file(pipeline, std::move(input.content), ctx);
      break;
  }

  if (!ctx.is_image) {
    const std::optional<std::string>& text = ctx.own_text ? ctx.own_text : ctx.extracted_text;
    // Blank or not shows from the text's start (the same answer as
    // is_blank, without checking all of a long text's UTF-8 once more).
    if (text && !trim_unicode_space_start(*text).empty()) enrich_item(pipeline, *text, ctx);
  }

  FusionResult fused = fuse_signals(ctx.signals, pipeline.taxonomy);
  ClassificationRecord record;
  if (has_sensitive_pii(ctx.entities)) record.labels.push_back("pii_present");

  const bool image_like =
      input.source_kind == SourceKind::image || (ctx.mime && ctx.mime->rfind("image/", 0) == 0);
  if (image_like) borrow_text_category_tags(pipeline, fused.category, ctx);

  record.vandu_tags = merge_unique(pipeline.taxonomy, ctx.text_tags, fused.category.primary, record.labels);
  std::vector<ProvenanceEntry> extra_rows;
  for (const auto& raw : ctx.extra_tags) {
    std::string slug = slugify_tag(raw);
    if (slug.empty() || contains(record.vandu_tags, slug)) continue;
    extra_rows.push_back(ProvenanceEntry{"extra_tag:" + slug, 0.0f, Stage::c_fusion});
    record.vandu_tags.push_back(std::move(slug));
  }
  for (const auto& raw : ctx.label_tags) {
    std::string slug = slugify_tag(raw);
    if (!slug.empty() && !contains(record.vandu_tags, slug) && !contains(record.label_tags, slug))
      record.label_tags.push_back(std::move(slug));
  }

  record.provenance = std::move(fused.provenance);
  for (auto& row : extra_rows) record.provenance.push_back(std::move(row));
  for (auto& row : ctx.enrichment_rows) record.provenance.push_back(std::move(row));

  const std::string empty;
  const std::string& shown = ctx.own_text ? *ctx.own_text : ctx.extracted_text ? *ctx.extracted_text : empty;
  record.preview = masked_preview(shown, ctx.secrets);
  if (ctx.extracted_text) record.extracted_text = redact_text(*ctx.extracted_text, ctx.secrets);

  if (pipeline.text_model) record.model_versions["emb"] = pipeline.text_model->model_id();
  if (pipeline.image_model) record.model_versions["img"] = pipeline.image_model->model_id();
  if (pipeline.ocr) record.model_versions["ocr"] = pipeline.ocr->model_id();
  if (pipeline.labeler) record.model_versions["label"] = pipeline.labeler->model_id();

  ctx.timings.total = total_clock.elapsed_ms();
  record.item_id = std::move(item_id);
  record.created_at = created_at_now();
  record.source_kind = input.source_kind;
  record.mime = std::move(ctx.mime);
  record.category = std::move(fused.category);
  record.caption = std::move(ctx.caption);
  record.entities = std::move(ctx.entities);
  record.embeddings.text = std::move(ctx.text_embedding);
  record.embeddings.image = std::move(ctx.image_embedding);
  record.timing_ms = ctx.timings;
  return ClassifiedItem{std::move(record), std::move(ctx.warnings)};
}

Result<ClassifiedItem> classify_path(Pipeline& pipeline, const std::filesystem::path& path, PathKind kind) {
  // One item that does not fit in memory must not end the process: the
  // resident loop still has the next request to answer.
  try {
    auto read = read_item_file(path, kMaxItemFileBytes);
    if (!read.ok()) return make_error("read " + display_path(path) + ": " + read.error());
    std::string bytes = std::move(read.value());
    SourceKind source = SourceKind::file;
    switch (kind) {
      case PathKind::automatic: {
        auto mime = sniff_mime(bytes);
        source = mime && mime->rfind("image/", 0) == 0 ? SourceKind::image : SourceKind::file;
        break;
      }
      case PathKind::string:
        source = SourceKind::string;
        break;
      case PathKind::image:
        source = SourceKind::image;
        break;
      case PathKind::file:
        source = SourceKind::file;
        break;
    }
    return classify_item(pipeline, ItemInput{std::move(bytes), source});
  } catch (const std::bad_alloc&) {
    return make_error("read " + display_path(path) + ": " + system_error_text(ENOMEM));
  }
}

ClassifiedItem classify_string(Pipeline& pipeline, std::string text) {
  return classify_item(pipeline, ItemInput{std::move(text), SourceKind::string});
}

Result<ClassifiedItem> classify_text(Pipeline& pipeline, std::string text) {
  try {
    return classify_item(pipeline, ItemInput{std::move(text), SourceKind::string, true});
  } catch (const std::bad_alloc&) {
    return make_error(std::string(kTextItemName) + ": " + system_error_text(ENOMEM));
  }
}

}  // namespace fenx
