#pragma once
// Putting text on the clipboard. On Linux `vandu` starts no helper program,
// and an X11 or Wayland selection would vanish with the process, so the text
// goes to the terminal as an OSC 52 request (ESC ] 52 ; c ; base64 BEL) on
// the controlling terminal, /dev/tty, never on standard output. The terminal
// (or tmux with `set-clipboard on`) then sets the system clipboard; a
// terminal that ignores OSC 52 leaves the clipboard unchanged.
#include <string>
#include <string_view>

#include "util/error.h"

namespace vandu {

inline constexpr std::string_view kControllingTerminal = "/dev/tty";

// The request for `text` (UTF-8).
std::string osc52_request(std::string_view text);

// Errors: "setting the clipboard needs a terminal, ..." when there is no
// controlling terminal; the system's error after "setting the clipboard
// through the terminal" when the request cannot be written whole.
Status set_clipboard_text(std::string_view text);

}  // namespace vandu
