#pragma once
// What the national numbering plans allow of a phone number written in its
// international form: the country calling code it begins with (E.164) and
// the lengths of the national significant numbers issued under that code.
#include <string_view>

namespace fenx {

// `digits` are the ASCII digits after the international prefix ("+" or
// "00"), the country calling code first, with a trunk "0" written in
// parentheses already left out. True when they begin with an assigned
// calling code and the rest has a length that code's plan issues.
bool fits_international_plan(std::string_view digits);

}  // namespace fenx
