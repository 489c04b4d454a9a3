#pragma once
// Letters the recogniser runs together on small text, restored from a
// second reading of the same line. Greedy CTC writes a letter once for a run
// of time steps, so when small text leaves too few steps between two glyphs
// it drops one of a doubled letter ("coffe", "miror"), a narrow letter beside
// another ("fles", "fiter") or reads "rn" as "m" ("moming"); now and then it
// splits a word where its letters stand close ("me mber"). A reader that
// segments glyphs and knows a language's words (Tesseract) does not make
// these mistakes, though it makes others: only its words that differ from
// the recogniser's by such a run-together are taken.
#include <functional>
#include <string>
#include <string_view>

namespace fenx {

// Whether `full` becomes `collapsed` by at most two run-togethers: one letter
// of a doubled pair dropped, a narrow letter (i, l, f, t, r, j) dropped, or
// "rn" written "m". Equal words do not count.
bool runs_together_into(std::string_view full, std::string_view collapsed);

// Whether a line holds two ASCII letters side by side, which every
// run-together needs: lines of numbers and signs are not read again.
bool may_hold_run_together(std::string_view line);

// Whether a word of lower-case ASCII letters is in the second reader's
// dictionary.
using KnownWord = std::function<bool(const std::string& word)>;

// Whether a line shows a sign of letters run together, to a reader that
// knows the words `known` holds: a run of two ASCII letters or more that is
// no word ("joumal", "setings", "fles"), or two words split between letters
// whose letters joined are one ("me mber", "lad der"). A run-together seldom
// leaves a word behind, so a line whose words are all words is kept as read
// without asking the second reader. Words are asked for in lower case.
bool shows_run_together(std::string_view line, const KnownWord& known);

// The recogniser's line with the second reading's words put in where the
// recogniser's word (or two words whose split falls inside a word) is
// the second reading's word (or two words) run together: the second
// reading's word stands in it. Every other word is kept as the recogniser
// read it, and so is its order.
std::string restore_collapsed_words(std::string_view line, std::string_view second_reading);

}  // namespace fenx
