#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "bin/commands.h"
#include "bin/embed_output.h"
#include "bin/serve_embed.h"
#include "models/models_dir.h"
#include "stage_b/text/text_encoder.h"

namespace fenx {

Status embed_command(EmbedArgs args) {
  // The encoder loads before the options are looked at, so a missing model
  // is reported whatever was asked for.
  auto encoder = load_query_encoder(models_dir());
  if (!encoder) return std::move(encoder).take_error();
  const std::string model = encoder->model;

  if (args.serve) {
    std::signal(SIGPIPE, SIG_IGN);
    return serve_embed(*encoder, model, STDIN_FILENO, stdout);
  }
  if (args.query) {
    auto vector = embed_query(*encoder, *args.query);
    if (!vector) return std::move(vector).take_error();
    return print_embedding(model, std::move(vector.value()), args.compact);
  }
  return make_error("embed: pass --query or --serve");
}

}  // namespace fenx
