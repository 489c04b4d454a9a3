/*
 * Runs the two tags subcommands and prints each one's JSON result on standard output. Both use
 * text_encoder_loader, a callable that loads the folder's preferred text encoder when called.
 * tags_vectors calls it at once to build a vector table for the taxonomy. tags_bound reads all of
 * stdin, parses it and hands the loader to bind_tags along with the options from the arguments.
 * tags_command picks the subcommand from the variant's alternative.
 */
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bin/commands.h"
#include "bin/stdin_reader.h"
#include "json/json_writer.h"
#include "models/models_dir.h"
#include "stage_b/text/text_encoder.h"
#include "tags/tag_binding.h"
#include "tags/tag_vectors.h"
#include "taxonomy/taxonomy.h"

namespace fenx {

namespace {

namespace fs = std::filesystem;

void print_json(const JsonValue& value, bool compact) {
  // A line end is appended and stdout is flushed, so each result reaches the reader whole.
  const std::string text = (compact ? value.to_compact() : value.to_pretty()) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The preferred text model of the folder, embedding tag strings as documents.
// The encoder lives as long as the embedder handed out.
TagEmbedderLoader text_encoder_loader(fs::path models_folder) {
  // The folder is captured by value. Each call of the returned callable loads the encoder again.
  return [models_folder = std::move(models_folder)]() -> Result<TagEmbedder> {
    Result<TextEncoder> loaded = load_preferred_text_encoder(models_folder);
    if (!loaded) return std::move(loaded).take_error();
    // The encoder is shared so that the embed_documents closure keeps it alive for as long as the
    // embedder exists.
    auto encoder = std::make_shared<TextEncoder>(std::move(loaded).value());
    TagEmbedder embedder;
    embedder.model = encoder->model;
    embedder.dim = encoder->dim;
    embedder.embed_documents = [encoder](const std::vector<std::string>& texts) {
      return embed_documents(*encoder, texts);
    };
    return embedder;
  };
}

Status tags_vectors(const TagsVectors& args) {
  const fs::path models_folder = models_dir();
  const Taxonomy taxonomy = load_taxonomy(models_folder, std::cerr);
  Result<TagEmbedder> embedder = text_encoder_loader(models_folder)();
  if (!embedder) return std::move(embedder).take_error();
  Result<JsonValue> table = tag_vector_table(taxonomy, *embedder);
  if (!table) return std::move(table).take_error();
  print_json(*table, args.compact);
  return {};
}

Status tags_bound(const BoundArgs& args) {
  Result<std::string> text = read_all_utf8(stdin);
  if (!text) return std::move(text).take_error();
  Result<Input> input = parse_bound_input(*text);
  if (!input) return std::move(input).take_error();
  const BindOptions options{args.threshold, args.min_count, args.reconcile};
  Result<JsonValue> update = bind_tags(std::move(input).value(), options, text_encoder_loader(models_dir()));
  if (!update) return std::move(update).take_error();
  print_json(*update, args.compact);
  return {};
}

}  // namespace

Status tags_command(TagsCommand command) {
  return std::visit(
      [](const auto& sub) -> Status {
        using T = std::decay_t<decltype(sub)>;
        // Every alternative other than BoundArgs goes to tags_vectors, so any new alternative must
        // convert to TagsVectors or this will not compile.
        if constexpr (std::is_same_v<T, BoundArgs>)
          return tags_bound(sub);
        else
          return tags_vectors(sub);
      },
      command);
}

}  // namespace fenx
