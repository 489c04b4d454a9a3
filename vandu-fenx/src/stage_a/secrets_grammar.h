#pragma once
// Credentials known by the syntax around them rather than by a shape of
// their own: the values of XML elements and attributes that name a secret,
// the lines of credential files (.netrc, .pgpass, wpa_supplicant), PHP and
// PowerShell forms, credentials on command lines, key words in assignments
// with every quoting people meet (typographic quotes included), and
// passwords and keys given in a sentence, in many languages. The rows are
// searched after the key-word assignments, so that those keep what they
// find.
#include <vector>

#include "stage_a/secrets_context.h"

namespace fenx {

const std::vector<ContextSecretDetector>& GRAMMAR_SECRET_DETECTORS();

// The rows' patterns, for the census that gates are judged by.
std::vector<const GatedPattern*> grammar_secret_gated_patterns();

}  // namespace fenx
