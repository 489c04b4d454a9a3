#pragma once
// Secrets that a line break splits. Terminals, e-mail and PDF text wrap a
// line longer than their width wherever it reaches the edge, also inside a
// token; a detector that reads each piece alone misses the token or masks
// only its first piece. A break counts as such a wrap when the line before
// it is as long as the text's longest lines and a run of token characters
// goes on across it; the detectors then read the lines joined.
#include <vector>

#include "stage_a/secrets.h"

namespace fenx {

class TextScan;

// Adds to `found` the findings that cross a wrapped line break of the
// scanned text, with spans in that text (the break inside the span), and
// drops the findings they contain.
void add_wrapped_secrets(const TextScan& scan, std::vector<SecretMatch>& found);

}  // namespace fenx
