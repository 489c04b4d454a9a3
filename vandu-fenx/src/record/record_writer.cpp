/*
 * Serialises a ClassificationRecord to JSON by walking its members in a fixed order through one
 * JsonEmitter, with one helper for each nested member. write_record opens the top object, hands
 * the emitter to each helper in turn and takes the text once the object is closed. The two public
 * entry points differ only in the layout they pass. Each helper writes a key and then its value as
 * a pair, and absent optional members are skipped without writing a key.
 */
#include "record/record_writer.h"

namespace fenx {

namespace {

// Writes each float through f32_value in order, so an empty span gives [].
void write_f32_array(JsonEmitter& out, std::span<const float> values) {
  out.begin_array();
  for (float v : values) out.f32_value(v);
  out.end_array();
}

// Member order: model, dim, ref, then the raw vectors only when present.
void write_embedding(JsonEmitter& out, std::string_view key, const Embedding& embedding) {
  out.key(key);
  out.begin_object();
  out.key("model");
  out.string_value(embedding.model);
  out.key("dim");
  out.u64_value(embedding.dim);
  out.key("ref");
  out.string_value(embedding.ref);
  // An absent vector or chunks member writes no key at all rather than null, while a chunks list
  // that is present but empty still prints as [].
  if (embedding.vector) {
    out.key("vector");
    write_f32_array(out, *embedding.vector);
  }
  if (embedding.chunks) {
    out.key("chunks");
    out.begin_array();
    for (const std::vector<float>& chunk : *embedding.chunks) write_f32_array(out, chunk);
    out.end_array();
  }
  out.end_object();
}

void write_optional_text(JsonEmitter& out, std::string_view key, const std::optional<std::string>& text) {
  // An absent optional writes nothing, while a present empty string prints as "".
  if (!text) return;
  out.key(key);
  out.string_value(*text);
}

void write_category(JsonEmitter& out, const CategoryResult& category) {
  out.key("category");
  out.begin_object();
  out.key("primary");
  out.string_value(category.primary);
  out.key("scores");
  out.begin_object();
  // std::map iterates keys in ascending byte order, so scores print sorted, e.g. "a" before "b",
  // whatever order they were inserted in.
  for (const auto& [id, score] : category.scores) {
    out.key(id);
    out.f32_value(score);
  }
  out.end_object();
  out.key("confidence");
  out.f32_value(category.confidence);
  out.key("needs_review");
  out.bool_value(category.needs_review);
  out.end_object();
}

void write_entities(JsonEmitter& out, const std::vector<Entity>& entities) {
  out.key("entities");
  out.begin_array();
  for (const Entity& entity : entities) {
    out.begin_object();
    out.key("type");
    out.string_value(entity.type);
    out.key("span");
    out.begin_array();
    out.u64_value(entity.start);
    out.u64_value(entity.end);
    out.end_array();
    out.key("value_masked");
    out.string_value(entity.value_masked);
    out.end_object();
  }
  out.end_array();
}

void write_embeddings(JsonEmitter& out, const Embeddings& embeddings) {
  out.key("embeddings");
  out.begin_object();
  // The embeddings key is always written; with neither embedding set it prints as an empty object.
  if (embeddings.text) write_embedding(out, "text", *embeddings.text);
  if (embeddings.image) write_embedding(out, "image", *embeddings.image);
  out.end_object();
}

void write_provenance(JsonEmitter& out, const std::vector<ProvenanceEntry>& rows) {
  out.key("provenance");
  out.begin_array();
  for (const ProvenanceEntry& row : rows) {
    out.begin_object();
    out.key("stage");
    out.string_value(stage_text(row.stage));
    out.key("signal");
    out.string_value(row.signal);
    out.key("score");
    out.f32_value(row.score);
    out.end_object();
  }
  out.end_array();
}

void write_timings(JsonEmitter& out, const Timings& t) {
  // Stages that took no time are left out; the first and the total stay.
  struct Optional {
    std::string_view key;
    uint64_t value;
  };
  // These are listed in print order. A stage whose time truncated to 0 ms is dropped just like one
  // that never ran, e.g. stage_a 2, ocr 0 and total 5 print no ocr key.
  const Optional middle[] = {
      {"extract", t.extract}, {"ocr", t.ocr}, {"stage_b", t.stage_b}, {"enrichment", t.enrichment}};
  out.key("timing_ms");
  out.begin_object();
  out.key("stage_a");
  out.u64_value(t.stage_a);
  for (const Optional& m : middle) {
    if (m.value == 0) continue;
    out.key(m.key);
    out.u64_value(m.value);
  }
  out.key("total");
  out.u64_value(t.total);
  out.end_object();
}

std::string write_record(const ClassificationRecord& r, JsonLayout layout) {
  JsonEmitter out(layout);
  out.begin_object();
  out.key("item_id");
  out.string_value(r.item_id);
  out.key("schema_version");
  out.string_value(r.schema_version);
  out.key("source_kind");
  out.string_value(source_kind_text(r.source_kind));
  write_optional_text(out, "mime", r.mime);
  write_category(out, r.category);
  // labels and vandu_tags are written even when they are empty, while label_tags below appears
  // only when it holds something.
  write_string_list(out, "labels", r.labels);
  write_string_list(out, "vandu_tags", r.vandu_tags);
  if (!r.label_tags.empty()) write_string_list(out, "label_tags", r.label_tags);
  write_optional_text(out, "extracted_text", r.extracted_text);
  write_optional_text(out, "caption", r.caption);
  out.key("preview");
  out.string_value(r.preview);
  write_entities(out, r.entities);
  write_embeddings(out, r.embeddings);
  write_provenance(out, r.provenance);
  out.key("model_versions");
  out.begin_object();
  // Keys come out in map order: emb, img, label, ocr when all four are set.
  for (const auto& [stage, model] : r.model_versions) {
    out.key(stage);
    out.string_value(model);
  }
  out.end_object();
  write_timings(out, r.timing_ms);
  out.key("created_at");
  out.string_value(r.created_at);
  out.end_object();
  return out.take();
}

}  // namespace

// This is defined outside the anonymous namespace because the header declares it, and write_record
// above calls it through that declaration.
void write_string_list(JsonEmitter& out, std::string_view key, std::span<const std::string> items) {
  out.key(key);
  out.begin_array();
  for (const std::string& item : items) out.string_value(item);
  out.end_array();
}

std::string write_record_compact(const ClassificationRecord& record) {
  return write_record(record, JsonLayout::compact);
}

std::string write_record_pretty(const ClassificationRecord& record) {
  return write_record(record, JsonLayout::pretty);
}

}  // namespace fenx
