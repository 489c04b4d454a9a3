#pragma once
// Pure checks the stage-A detectors share. All are total: any text, the
// empty one included, gives true or false.
#include <string>
#include <string_view>

namespace fenx {

// ISO 13616 mod-97 check after removing all Unicode white space, of a
// country that issues IBANs (iban_registry.h); the text must already be
// upper case.
bool iban_valid(std::string_view text);
// ISBN-10 or ISBN-13 (prefix 978/979), after removing white space and
// hyphens and an optional leading "ISBN" / "isbn" / "Isbn".
bool isbn_valid(std::string_view text);
// Luhn check of a string of ASCII digits (callers check the length).
bool luhn_valid(std::string_view digits);
// The ASCII digits of the text, in order.
std::string digits_of(std::string_view text);
// Strict dotted-decimal IPv4, or IPv6 in its standard text form (optionally
// ending in an IPv4 part). No brackets, zone, port, prefix or white space.
bool is_ip_address(std::string_view text);
// The IPv4 half of is_ip_address.
bool is_ipv4_address(std::string_view text);

}  // namespace fenx
