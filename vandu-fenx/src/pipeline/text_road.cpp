#include "pipeline/text_road.h"

#include <algorithm>
#include <iterator>

#include "record/embedding_ref.h"
#include "stage_a/personal_data.h"
#include "stage_a/redaction.h"
#include "stage_a/rule_hits.h"
#include "stage_a/secrets.h"
#include "stage_a/text_scan.h"
#include "stage_a/text_tags.h"
#include "stage_a/value_kinds.h"
#include "util/stage_timer.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// A stage-A rule this sure decides the text alone: the text model then only
// embeds it. User rules ("user-rule:") never count.
constexpr float kDeterministicScore = 0.9f;
// Below these trimmed lengths (in characters) the text model is not asked.
constexpr size_t kMinLearnedChars = 3;
constexpr size_t kMinEmbedChars = 11;

bool is_deterministic(const std::vector<Signal>& votes) {
  return std::any_of(votes.begin(), votes.end(), [](const Signal& s) {
    return s.score >= kDeterministicScore && s.note.rfind("rule:", 0) == 0;
  });
}

// A record lists the first kMaxRecordEntities entities of its text and,
// after them, the first entity of each type that appears only further on,
// so that the labels and the labeler's sensitivity check still see every
// kind of finding. A text dense with addresses or card numbers would
// otherwise give a record of many times its own size; only the entities
// listed get their masked values made.
constexpr size_t kMaxRecordEntities = 10'000;

// The personal data and the secrets of a text (both sorted by start), in
// one list by start (a finding of personal data before a secret starting at
// the same byte), cut down as above.
std::vector<Entity> record_entities(std::string_view text, const PiiFindings& personal,
                                    const std::vector<SecretMatch>& secrets) {
  constexpr std::string_view kSecretType = "SECRET";
  std::vector<Entity> kept;
  kept.reserve(std::min(personal.size() + secrets.size(), kMaxRecordEntities));
  std::vector<std::string_view> types;
  auto seen = [&](std::string_view type) {
    if (std::find(types.begin(), types.end(), type) != types.end()) return true;
    types.push_back(type);
    return false;
  };
  size_t p = 0;
  size_t s = 0;
  while (p < personal.size() || s < secrets.size()) {
    const bool personal_next =
        s == secrets.size() || (p < personal.size() && personal.start(p) <= secrets[s].start);
    const std::string_view type = personal_next ? personal.type(p) : kSecretType;
    // Past the first kMaxRecordEntities only a type not seen before is kept.
    if (!seen(type) || kept.size() < kMaxRecordEntities) {
      if (personal_next) {
        kept.push_back(personal.entity(p));
      } else {
        const SecretMatch& m = secrets[s];
        kept.push_back(Entity{std::string(kSecretType),
                              secret_mask(text.substr(m.start, m.end - m.start), m.name), m.start, m.end});
      }
    }
    if (personal_next) {
      ++p;
    } else {
      ++s;
    }
  }
  return kept;
}

void add_error_vote(ItemContext& ctx, const std::string& prefix, const std::string& message) {
  ctx.signals.push_back(make_signal("unsorted", 0.0f, Stage::b_text, prefix + message));
}

std::optional<std::vector<Vector>> chunks_of(Pipeline& pipeline, const std::string& masked) {
  if (!pipeline.options.vectors) return std::nullopt;
  auto chunks = pipeline.text_model->embed_chunks(masked);
  if (!chunks.ok()) return std::nullopt;
  return std::move(chunks.value());
}

void run_learned_part(Pipeline& pipeline, const std::string& text, float weight, bool deterministic,
                      bool single, size_t trimmed_chars, ItemContext& ctx) {
  TextHead& head = *pipeline.text_model;
  const bool vectors = pipeline.options.vectors;
  if (!deterministic && !single) {
    auto classified = head.classify_text(text, weight);
    if (!classified.ok()) {
      add_error_vote(ctx, "error:", classified.error());
      return;
    }
    for (auto& vote : classified->votes) ctx.signals.push_back(std::move(vote));
    if (!ctx.text_embedding) {
      auto chunks = chunks_of(pipeline, redact_text(text, ctx.secrets));
      ctx.text_embedding = make_text_embedding(head.model_id(), classified->document_vector, chunks, vectors);
    }
    return;
  }
  if (ctx.text_embedding || trimmed_chars <= kMinEmbedChars) return;
  std::string masked = redact_text(text, ctx.secrets);
  auto vector = head.embed_text(masked);
  if (!vector.ok()) {
    add_error_vote(ctx, "embed_error:", vector.error());
    return;
  }
  auto chunks = chunks_of(pipeline, masked);
  ctx.text_embedding = make_text_embedding(head.model_id(), *vector, chunks, vectors);
}

}  // namespace

StageAOutcome run_stage_a(const std::vector<UserRule>& user_rules, std::string_view text, float weight,
                          bool own_text, ItemContext& ctx, PatternGates gates) {
  // One scan serves every stage-A detector, so the secrets, formats and
  // value kinds are worked out once for the text.
  const TextScan scan(text, gates);
  std::vector<Signal> votes = rule_hits(scan, weight);
  auto user = apply_user_rules(user_rules, text);
  for (auto& tag : user.tags) ctx.extra_tags.push_back(std::move(tag));
  for (auto& vote : user.signals) votes.push_back(std::move(vote));
  for (auto& warning : user.warnings) ctx.warnings.push_back(std::move(warning));

  std::vector<SecretMatch> matches = scan.secrets();
  std::vector<Entity> found = record_entities(text, find_pii(scan), matches);
  // The tags of personal data follow the types of the entities found, and
  // the record's list keeps at least one entity of every type.
  if (own_text) ctx.text_tags = text_tags(scan, found);
  if (ctx.entities.empty()) {
    ctx.entities = std::move(found);
  } else {
    ctx.entities.insert(ctx.entities.end(), std::make_move_iterator(found.begin()),
                        std::make_move_iterator(found.end()));
  }
  ctx.secrets = std::move(matches);

  StageAOutcome outcome{is_deterministic(votes), is_single_value(scan)};
  for (auto& vote : votes) ctx.signals.push_back(std::move(vote));
  return outcome;
}

void process_text(Pipeline& pipeline, const std::string& text, float weight, bool own_text,
                  ItemContext& ctx) {
  StageTimer deterministic_clock;
  const StageAOutcome stage_a = run_stage_a(pipeline.user_rules, text, weight, own_text, ctx);
  ctx.timings.stage_a += deterministic_clock.elapsed_ms();

  // Counting the characters costs a pass over the text: only when a model
  // would read it.
  if (!pipeline.text_model) return;
  const size_t trimmed_chars = scalar_count(trim_unicode_space(text));
  if (trimmed_chars <= kMinLearnedChars) return;
  StageTimer learned_clock;
  run_learned_part(pipeline, text, weight, stage_a.deterministic, stage_a.single, trimmed_chars, ctx);
  ctx.timings.stage_b += learned_clock.elapsed_ms();
}

}  // namespace fenx
