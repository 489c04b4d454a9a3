#pragma once
// The extent of a PEM private-key block whose opening line has been found.
// The detector's pattern finds the opening line only; masking must hide the
// key body too, but never the unrelated text that may follow a key that was
// cut off or a page that merely mentions the opening line.
#include <cstddef>
#include <string_view>

namespace fenx {

// Where the block that opens with the line ending at `header_end` ends: just
// past its END line ("-----END ... PRIVATE KEY-----"), or, when no END line
// follows the body, just past the body's last line; `header_end` itself when
// no body follows. Body lines are Base64 text, optionally indented or
// quoted as a string literal goes, and the header fields of an encrypted
// key ("Proc-Type: ...") with the blank line after them. Lines end at a line
// feed or at the two characters backslash and n, the form a key takes
// inside a JSON string or a log line. One pass over the block: the work
// does not depend on the text after it.
size_t pem_block_end(std::string_view text, size_t header_end);

// Where a PuTTY key file whose first line ends at `header_end` ends: past
// its "Private-MAC" line, or past its last line of "Name: value" fields and
// Base64 when that line is missing.
size_t putty_key_end(std::string_view text, size_t header_end);

}  // namespace fenx
