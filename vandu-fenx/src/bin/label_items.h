#pragma once
// The item half of `fenx label`: each input labelled and printed in turn,
// --text first, then standard input, then the paths in argument order. The
// first failing item ends the run; what was printed before it stays printed.
#include <cstdio>
#include <string>
#include <string_view>

#include "bin/command_args.h"
#include "stage_b/labeler/labeler.h"
#include "util/result.h"

namespace fenx {

struct LabelStreams {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// With raw: the unparsed generation, its timing line on `err`, and the
// completion printed beside the label.
Status label_text_item(bool raw, bool compact, QwenLabeler& labeler, std::string_view item_name,
                       const std::string& text, const LabelStreams& streams);

// True when the file's first bytes say it is an image; a file that cannot be
// read counts as no image.
bool path_is_image(const std::filesystem::path& path);

Status label_items(const LabelArgs& args, QwenLabeler& labeler, const LabelStreams& streams);

}  // namespace fenx
