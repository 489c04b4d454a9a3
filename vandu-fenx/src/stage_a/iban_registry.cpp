/*
 * Answers whether a two-letter country code issues IBANs by a halving search over a fixed sorted
 * table of codes; a compile-time check stops the build if the table falls out of order, which
 * would make the search miss codes.
 */
#include "stage_a/iban_registry.h"

#include <algorithm>
#include <iterator>

namespace fenx {

namespace {

// Sorted, for a search by halving.
constexpr std::string_view kIbanCountries[] = {
    "AD", "AE", "AL", "AO", "AT", "AZ", "BA", "BE", "BF", "BG", "BH", "BI", "BJ", "BR", "BY", "CF",
    "CG", "CH", "CI", "CM", "CR", "CV", "CY", "CZ", "DE", "DJ", "DK", "DO", "DZ", "EE", "EG", "ES",
    "FI", "FK", "FO", "FR", "GA", "GB", "GE", "GI", "GL", "GQ", "GR", "GT", "GW", "HN", "HR", "HU",
    "IE", "IL", "IQ", "IR", "IS", "IT", "JO", "KM", "KW", "KZ", "LB", "LC", "LI", "LT", "LU", "LV",
    "LY", "MA", "MC", "MD", "ME", "MG", "MK", "ML", "MN", "MR", "MT", "MU", "MZ", "NE", "NI", "NL",
    "NO", "OM", "PK", "PL", "PS", "PT", "QA", "RO", "RS", "RU", "SA", "SC", "SD", "SE", "SI", "SK",
    "SM", "SN", "SO", "ST", "SV", "TD", "TG", "TL", "TN", "TR", "UA", "VA", "VG", "XK", "YE",
};

// Each neighbouring pair must be strictly increasing, so a duplicated code fails the check as well
// as a swapped pair.
constexpr bool sorted_by_code() {
  for (size_t i = 1; i < std::size(kIbanCountries); ++i) {
    if (!(kIbanCountries[i - 1] < kIbanCountries[i])) return false;
  }
  return true;
}
static_assert(sorted_by_code());

}  // namespace

// The comparison is exact and case-sensitive: "de", or "DE " with a trailing blank, returns false.
bool issues_ibans(std::string_view country) {
  return std::binary_search(std::begin(kIbanCountries), std::end(kIbanCountries), country);
}

}  // namespace fenx
