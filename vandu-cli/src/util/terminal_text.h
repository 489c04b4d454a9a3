#pragma once
// Stored text on its way to a person's terminal. The vault is written by
// other programs and by whatever was copied, so a title or a body may hold
// escape sequences that would move the cursor, clear the screen or set the
// clipboard. Human output passes every stored text through here: each
// control character (C0, kDel, C1) is shown as "\x" and two hexadecimal
// digits instead of reaching the terminal, and each character that is
// invisible or reorders the text around it (every format character and
// every other default-ignorable code point: bidirectional controls,
// zero-width characters, the byte order mark, tag characters, fillers) as
// "\u" and four digits ("\U" and eight past U+FFFF). Joiners between emoji
// or between letters of the scripts that need them, and a variation
// selector after its character, are left as they are. JSON output is left as it is; its
// own escaping already keeps C0 out, and its reader is a program.
//
//   line += terminal_safe(item.title);         // one-line fields
//   block += terminal_safe_body(*item.content); // bodies keep their line breaks
#include <string>
#include <string_view>

namespace vandu {

// Every control character made visible, tab and line feed included.
std::string terminal_safe(std::string_view text);

// For a body printed over several lines: tab, line feed and a carriage
// return directly before a line feed (a CRLF line end, harmless once the
// line ends) stay; every other control character is made visible.
std::string terminal_safe_body(std::string_view text);

// For a name written to disk from stored text: every character that
// terminal_safe() would make visible becomes `replacement` instead, so the
// name reads as what it is ("\u202egpj.exe" cannot pose as "exe.jpg").
std::string hidden_replaced(std::string_view text, char replacement);

}  // namespace vandu
