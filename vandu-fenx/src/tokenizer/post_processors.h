#pragma once
// Post-processors add the model's special tokens around the encoded
// sequences and assign the type ids.
#include <memory>
#include <vector>

#include "encoding.h"
#include "json.h"
#include "util/result.h"

namespace fenx::tok {

class PostProcessor {
 public:
  virtual ~PostProcessor() = default;
  // How many tokens process adds for one sequence, or for a pair.
  virtual size_t added_tokens(bool pair) const = 0;
  // parts holds one encoding, or two for a pair; a step may join them.
  virtual void process(std::vector<Encoding>& parts, bool add_special_tokens) const = 0;
};

// Gives the second sequence of a pair type id 1: what happens to a pair when
// the file has no post-processor.
void mark_second_sequence(std::vector<Encoding>& parts);

// Builds a post-processor from its JSON object; null gives nullptr.
Result<std::unique_ptr<PostProcessor>> make_post_processor(const JsonValue& v);

}  // namespace fenx::tok
