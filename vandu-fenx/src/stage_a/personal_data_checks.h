#pragma once
// Tests that tell personal data from numbers that only look like it: card
// numbers of a scheme that issues them, and phone-number candidates that are
// really dates, times, versions, timestamps, article or parcel codes, sizes,
// table columns or parts of longer identifiers.
#include <string_view>

#include "util/regex_engine.h"

namespace fenx {

// A card scheme issues numbers of this length with these leading digits
// (Visa, Mastercard, American Express, Discover, Diners Club, JCB, UnionPay,
// Maestro, Mir, RuPay, Troy). `digits` are ASCII digits only.
bool is_card_scheme_number(std::string_view digits);

// The phone-number candidate at `span` of `text` is something else: its
// shape is that of a date, a time, a decimal or version number, a timestamp,
// an EAN, a number with a check digit, grouped thousands or table columns;
// it is joined to letters or to a longer code; a unit follows it; or the
// nearest naming word before it on its line names an identifier (invoice,
// order, tracking, serial, ...) rather than a phone ("Tel", "Phone", "тел",
// "電話", ...).
bool is_phone_lookalike(std::string_view text, Span span);

}  // namespace fenx
