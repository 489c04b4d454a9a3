#pragma once
// Tokens that text extraction cuts with something put between the pieces.
// A PDF's justified line may come out with a blank inside a long token
// ("sk_live_2cTf… kqqN…"), and a token that runs past a page's last line
// goes on on the next page, after the page's footer ("Page 1 of 2") and
// the blank lines around it. A mask that stopped at the cut would leave
// the rest readable.
#include <cstddef>
#include <string_view>
#include <vector>

#include "stage_a/secrets.h"

namespace fenx {

class TextScan;

// Where a token of a published shape that ends at `end` really ends when a
// blank cuts it: the run after one blank is its rest when the run is of a
// token's alphabet, reads as generated (letters of both cases with digits)
// and ends the line. `end` itself otherwise.
size_t blank_cut_end(std::string_view text, size_t end);

// The page-footer lines' pattern, and its row for the census.
const GatedPattern& page_footer_gated_pattern();
const Regex& page_footer_pattern();

// Adds the findings that cross a page footer: the run that ends the line
// before the footer and the run that starts the line after it are read
// joined, and a finding that holds the joint covers the footer too and
// replaces the findings it holds.
void add_secrets_across_page_footers(const TextScan& scan, std::vector<SecretMatch>& found);

}  // namespace fenx
