#pragma once
// The countries that issue IBANs: the ISO 13616 registry's countries, and
// those whose banks use the format before joining it (the franc-zone and
// other African countries, Iran). Other codes with the same check digits
// are no IBAN: the creditor reference of ISO 11649 ("RF18 5390 0754 7034")
// uses the same mod-97 check. The lengths the registry gives each country
// are not asked: mod 97 already refuses all but one in 97 mistyped
// numbers, and IBANs copied short or long by a character are still some
// person's account.
#include <string_view>

namespace fenx {

// Whether the country with this two-letter code issues IBANs.
bool issues_ibans(std::string_view country);

}  // namespace fenx
