#pragma once
// Secrets in tables: a password manager's export ("name,url,username,
// password"), a Markdown or pipe table in a wiki page or a chat, a
// spreadsheet pasted as tab-separated lines. No key word stands next to a
// value; a header cell names the column instead ("Password", "API key",
// "Token"), or a row's first cell names the value in the cell after it
// ("| token | eyJ… |"), where a long value may go on in the rows below
// that leave their first cell empty.
#include <vector>

#include "stage_a/secrets.h"

namespace fenx {

class TextScan;

// The pattern of a header cell that names a secret, and its row for the
// census.
const GatedPattern& table_secret_gated_pattern();
const Regex& table_secret_pattern();

// The detectors' names, whose masks show nothing of the value.
inline constexpr std::string_view kTablePasswordRow = "table_password";
inline constexpr std::string_view kTableSecretRow = "table_secret";

// Adds the values of the cells such a header names that no finding in
// `found` already holds.
void add_table_secrets(const TextScan& scan, std::vector<SecretMatch>& found);

}  // namespace fenx
