/*
 * Runs an image item through its stages in a fixed order: decoding and metadata votes, OCR, the
 * image model, then enrich_item. Each optional stage runs only when the pipeline holds its engine,
 * and its failure becomes a zero-score vote for "unsorted" whose note carries the error, so the
 * item still gets a record. A decode failure instead votes file_binary and skips everything after
 * the metadata step.
 */
#include "pipeline/image_road.h"

#include "extraction/mime_sniffer.h"
#include "image/image_decoder.h"
#include "pipeline/labeler_stage.h"
#include "pipeline/text_road.h"
#include "record/embedding_ref.h"
#include "stage_a/image_signals.h"
#include "stage_a/ocr_signals.h"
#include "util/stage_timer.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Recognised text counts half as much as text the item itself carries.
constexpr float kRecognisedTextWeight = 0.5f;
constexpr float kDecodeFailedScore = 0.6f;

// Engine warnings are taken even when recognition fails. Blank text adds no votes and leaves
// extracted_text unset; otherwise the OCR votes are added and the text goes down the text road at
// half weight, not as the item's own text.
void run_ocr_stage(Pipeline& pipeline, const DecodedImage& image, ItemContext& ctx) {
  StageTimer clock;
  auto recognised = pipeline.ocr->run_ocr(image);
  ctx.timings.ocr = clock.elapsed_ms();
  for (auto& warning : pipeline.ocr->take_warnings()) ctx.warnings.push_back(std::move(warning));
  if (!recognised.ok()) {
    ctx.signals.push_back(make_signal("unsorted", 0.0f, Stage::a_image, "ocr_error:" + recognised.error()));
    return;
  }
  if (is_blank(recognised->text)) return;
  for (auto& vote : ocr_signals(*recognised)) ctx.signals.push_back(std::move(vote));
  ctx.extracted_text = recognised->text;
  process_text(pipeline, recognised->text, kRecognisedTextWeight, false, ctx);
}

void run_image_model(Pipeline& pipeline, const DecodedImage& image, ItemContext& ctx) {
  StageTimer clock;
  auto scored = pipeline.image_model->score_image(image);
  if (!scored.ok()) {
    ctx.signals.push_back(make_signal("unsorted", 0.0f, Stage::b_image, "error:" + scored.error()));
  } else {
    for (auto& vote : scored->votes) ctx.signals.push_back(std::move(vote));
    if (pipeline.options.image_tags)
      for (auto& tag : scored->tags) ctx.extra_tags.push_back(std::move(tag));
    ctx.image_embedding =
        make_embedding(pipeline.image_model->model_id(), scored->embedding, pipeline.options.vectors);
  }
  // Added, not assigned, so any stage_b time already counted for this item is kept.
  ctx.timings.stage_b += clock.elapsed_ms();
}

}  // namespace

void process_image(Pipeline& pipeline, std::string_view bytes, ItemContext& ctx) {
  ctx.is_image = true;
  ctx.mime = sniff_mime(bytes);
  auto decoded = decode_image(bytes);

  // Started after decoding, so stage_a time leaves the decode out.
  StageTimer clock;
  if (!decoded.ok()) {
    ctx.signals.push_back(
        make_signal("file_binary", kDecodeFailedScore, Stage::a_file, "image_decode_failed"));
  } else {
    for (auto& vote : image_signals(bytes, decoded->width, decoded->height, ctx.mime))
      ctx.signals.push_back(std::move(vote));
  }
  ctx.timings.stage_a += clock.elapsed_ms();
  if (!decoded.ok()) return;

  if (pipeline.ocr) run_ocr_stage(pipeline, *decoded, ctx);
  if (pipeline.image_model) run_image_model(pipeline, *decoded, ctx);
  enrich_item(pipeline, *decoded, ctx);
}

}  // namespace fenx
