#include "bin/serve_embed.h"

#include "bin/embed_output.h"
#include "bin/serve_lines.h"

namespace fenx {

Status serve_embed(QueryEncoder& encoder, const std::string& model, std::FILE* in, std::FILE* out) {
  return serve_lines(in, out, [&](const std::string& line) -> Result<std::string> {
    // The whole line goes in as read; the encoder trims and cuts it.
    auto vector = embed_query(encoder, line);
    if (!vector) return std::move(vector).take_error();
    return render_embedding(model, *vector, true);
  });
}

}  // namespace fenx
