#pragma once
// Secrets with invisible characters inside them. Word processors keep soft
// hyphens where they may break a word, web pages and chat programs put
// zero-width spaces where a long token may wrap, and texts joined from
// files keep a byte-order mark where a file began: each renders as nothing,
// survives copy and paste, and cuts a token in two for every detector. The
// text is read again without them.
//
// Only characters that stand for no letter are dropped: the zero-width
// joiner and non-joiner shape the letters of several scripts and emoji, and
// stay.
#include <optional>
#include <vector>

#include "stage_a/secrets.h"

namespace fenx {

class TextScan;

// The characters dropped: their pattern, and its row for the census.
const GatedPattern& invisible_marks_gated_pattern();
const Regex& invisible_marks_pattern();

// The findings of detect_secrets on the text read without its invisible
// characters, with spans in the text itself; nothing when the text holds
// none, or only a byte-order mark at its start, which cuts no token.
// `detect` is detect_secrets, run on the copy.
std::optional<std::vector<SecretMatch>> detect_secrets_past_invisible_marks(
    const TextScan& scan, std::vector<SecretMatch> (*detect)(const TextScan&));

}  // namespace fenx
