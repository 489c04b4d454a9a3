/*
 * Runs the labeler on an item's text or decoded image and folds its reply into the item context. A
 * secret-masked title becomes the caption, may add a title vector, and for images joins the
 * extracted text; the reply's tags are appended. Both public overloads share one path and differ
 * only in the question put to the labeler. Skips, errors, unparsed replies and titles each leave
 * an enrichment row stamped with the image or text stage.
 */
#include "pipeline/labeler_stage.h"

#include <algorithm>
#include <functional>

#include "record/embedding_ref.h"
#include "stage_a/personal_data.h"
#include "stage_a/redaction.h"
#include "stage_a/secrets.h"
#include "util/stage_timer.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// A title shorter than this (in characters, trimmed) is not worth a vector.
constexpr size_t kMinTitleChars = 4;

using Ask = std::function<Result<std::optional<LabelReply>>(Labeler&)>;

void add_row(ItemContext& ctx, std::string note) {
  ctx.enrichment_rows.push_back(
      ProvenanceEntry{std::move(note), 0.0f, ctx.is_image ? Stage::b_image : Stage::b_text});
}

// Any SECRET entity or sensitive personal data keeps the item from the labeler, so neither its
// text nor its image is sent.
bool holds_sensitive(const ItemContext& ctx) {
  bool secret = std::any_of(ctx.entities.begin(), ctx.entities.end(),
                            [](const Entity& e) { return e.type == "SECRET"; });
  return secret || has_sensitive_pii(ctx.entities);
}

// The title's vector joins the item's text embedding: as the embedding when
// there is none, as one more chunk when the embedding carries its vector.
void embed_title(Pipeline& pipeline, const std::string& masked, ItemContext& ctx) {
  std::string trimmed(trim_unicode_space(masked));
  // A trimmed title of three characters such as "Cat" gets no vector, nor does any title when
  // vectors are off or no text model is loaded.
  if (!pipeline.options.vectors || scalar_count(trimmed) < kMinTitleChars || !pipeline.text_model) return;
  auto vector = pipeline.text_model->embed_text(trimmed);
  if (!vector.ok()) return;
  // With no embedding yet, the title's vector becomes the embedding; an existing embedding without
  // its own vector gets nothing, so the title vector is dropped.
  if (!ctx.text_embedding) {
    ctx.text_embedding = make_embedding(pipeline.text_model->model_id(), *vector, true);
  } else if (ctx.text_embedding->vector) {
    if (!ctx.text_embedding->chunks) ctx.text_embedding->chunks.emplace();
    ctx.text_embedding->chunks->push_back(std::move(vector.value()));
  }
}

void enrich(Pipeline& pipeline, ItemContext& ctx, const Ask& ask) {
  if (!pipeline.options.label || !pipeline.labeler) return;
  if (holds_sensitive(ctx)) {
    add_row(ctx, "labeling_skipped:sensitive");
    return;
  }
  // Started only once the labeler is really asked, so a skipped item leaves ctx.timings.enrichment
  // untouched.
  StageTimer clock;
  auto answer = ask(*pipeline.labeler);
  if (!answer.ok()) {
    add_row(ctx, "label_error:" + answer.error());
  } else if (!answer.value()) {
    add_row(ctx, "label_unparsed");
  } else {
    LabelReply& reply = *answer.value();
    if (!reply.title.empty()) {
      // Secrets in the title are masked before it is stored, embedded or added to the text, so
      // none of those sees them.
      std::string masked = redact_text(reply.title, detect_secrets(reply.title));
      ctx.caption = masked;
      embed_title(pipeline, masked, ctx);
      // For an image, the title is appended to any extracted text after a blank line, or becomes
      // that text when there is none.
      if (ctx.is_image)
        ctx.extracted_text = ctx.extracted_text ? *ctx.extracted_text + "\n\n" + masked : masked;
      add_row(ctx, "label_title");
    }
    // Tags are kept even when the reply has no title, and they add no row of their own.
    for (auto& tag : reply.tags) ctx.label_tags.push_back(std::move(tag));
  }
  ctx.timings.enrichment = clock.elapsed_ms();
}

}  // namespace

void enrich_item(Pipeline& pipeline, const std::string& text, ItemContext& ctx) {
  enrich(pipeline, ctx, [&](Labeler& l) { return l.label_text(text); });
}

void enrich_item(Pipeline& pipeline, const DecodedImage& image, ItemContext& ctx) {
  enrich(pipeline, ctx, [&](Labeler& l) { return l.label_image(image); });
}

}  // namespace fenx
