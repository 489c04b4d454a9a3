#pragma once
// Tests that tell personal data from numbers that only look like it: card
// numbers of a scheme that issues them; phone-number candidates that are
// really dates, times, versions, timestamps, article or parcel codes, sizes,
// table columns, lottery draws, parts of longer identifiers or numbers no
// numbering plan issues; social security numbers never issued or named as
// something else; dotted quads that are versions or object identifiers.
#include <optional>
#include <string_view>

#include "util/regex_engine.h"

namespace fenx {
class NumberContextReader;
}

namespace fenx {

// A card scheme issues numbers of this length with these leading digits
// (Visa, Mastercard, American Express, Discover, Diners Club, JCB, UnionPay,
// Maestro, Mir, RuPay, Troy, Elo, Dankort, Verve, InterPayment,
// InstaPayment, Humo, UzCard, BORICA, Bancontact). `digits` are
// ASCII digits only.
bool is_card_scheme_number(std::string_view digits);

// The phone-number candidate at `span` of `text` is something else: its
// shape is that of a date, a time, a decimal or version number, a timestamp,
// an EAN, a number with a check digit, grouped thousands or table columns;
// it is joined to letters or to a longer code; a unit follows it; or the
// nearest naming word before it on its line names an identifier (invoice,
// order, tracking, serial, ...) rather than a phone ("Tel", "Phone", "тел",
// "電話", ...); or no numbering plan issues it (an international number
// whose calling code or length is not assigned, a grouping or first digit
// that national plans do not use).
bool is_phone_lookalike(std::string_view text, Span span);
// The same, the naming words read by `context`, a reader of `text` asked
// about the candidates in the order they stand.
bool is_phone_lookalike(std::string_view text, Span span, NumberContextReader& context);

// The phone detector's test of a candidate other than its neighbours: 7 to
// 15 ASCII digits, not a date as a whole (the stage-A whole-date pattern)
// and no look-alike. The candidate's characters are read once for all of it.
bool is_phone_number(std::string_view text, Span span, NumberContextReader& context);

// A number written with a slash after its area code (030/1234567,
// 0711/123456-78, 011/123-4567), as matched from its trunk 0 to the end of
// its digit groups: the part of it that is a phone number, or nothing when
// it is none. Its area code does not begin with 0; it has 8 to 12 digits with the trunk 0; groups after
// the first that would take it past that are left out. A date, a month and
// year or a fraction has fewer digits; letters, another slash or dotted
// digits after it, a unit, or a word before it naming an identifier make it
// something else.
std::optional<Span> slashed_phone_within(std::string_view text, Span span, NumberContextReader& context);

// The digits of a social security number (ddd-dd-dddd or ddd dd dddd) as
// they are issued: area 001 to 899 but not 666, group 01 to 99, serial 0001
// to 9999.
bool is_issued_ssn(std::string_view match);

// The social security number candidate at `span` of `text` is no such
// number: never issued, cut out of a longer number or code, or named as a
// phone number or an identifier of another kind by the words before it.
bool is_ssn_lookalike(std::string_view text, Span span);
bool is_ssn_lookalike(std::string_view text, Span span, NumberContextReader& context);

// The IPv4 address candidate at `span` of `text` is part of a longer dotted
// number (an object identifier, a version of more parts) or is named as a
// version, build or identifier by the word before it.
bool is_ipv4_lookalike(std::string_view text, Span span);

}  // namespace fenx
