#pragma once
// A text as it was saved, as opposed to what it says: the byte-order marks
// that editors put before UTF-8 text, and the line-end convention of the
// system it was written on. The detectors read lines at line feeds, so a
// text whose lines end in a carriage return alone (classic Mac OS, some
// clipboards and terminals) would be one long line to them.
#include <string>

namespace fenx {

// The text without the byte-order marks at its start (tools that add one to
// text that already has it put a second), and with every carriage return
// that no line feed follows turned into a line feed. A carriage return
// before a line feed stays, so the text keeps its length but for the marks,
// and spans found in it are spans of what the user sees.
std::string in_plain_form(std::string text);

}  // namespace fenx
