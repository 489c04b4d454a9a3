#pragma once
// What the words before a number on its line say the number is: a phone
// number ("Tel", "Phone", "тел", "電話", ...), a social security number
// ("SSN"), a version ("Version", "build", "OID"), or an identifier of some
// other kind (invoice, order, parcel, serial, lottery draw, ...).
#include <cstddef>
#include <string_view>

namespace fenx {

enum class NumberContext { none, phone, ssn, identifier };

// The nearest naming word before byte `start` on its line decides; words
// that only say "number" (No., Nr., #, номер) leave it to a word further
// back, and name an identifier when there is none.
NumberContext number_context(std::string_view text, size_t start);

// The word right before byte `start` (over at most a few blanks, quotes,
// colons, equals signs, opening brackets and the like) names a version,
// build, release or object identifier: Version 1.0.0.0,
// AssemblyVersion("1.0.0.0"), <version>1.2.3.4</version>, OID 1.3.6.1.
bool version_word_before(std::string_view text, size_t start);

}  // namespace fenx
