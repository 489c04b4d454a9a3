#include "bin/serve_embed.h"

#include "bin/embed_output.h"
#include "bin/serve_classify.h"
#include "bin/serve_lines.h"

namespace fenx {

Status serve_embed(QueryEncoder& encoder, const std::string& model, int in_fd, std::FILE* out) {
  const LineAnswer answer = [&](std::string_view line) -> Result<std::string> {
    // The whole line goes in as read; the encoder trims and cuts it.
    auto vector = embed_query(encoder, line);
    if (!vector) return std::move(vector).take_error();
    return render_embedding(model, *vector, true);
  };
  // A line that cannot be a query gets the same error line as a bad
  // classify request, and the queries after it are still answered.
  return serve_lines(in_fd, out, answer, refuse_classify_line);
}

}  // namespace fenx
