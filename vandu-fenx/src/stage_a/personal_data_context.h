#pragma once
// What the words before a number on its line say the number is: a phone
// number ("Tel", "Phone", "тел", "電話", ...), a social security number
// ("SSN"), a payment card ("Card", "Karte", "Visa"), a version ("Version",
// "build", "OID"), or an identifier of some other kind (invoice, order,
// parcel, serial, lottery draw, ...).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fenx {

class NamingTrie;

enum class NumberContext { none, phone, ssn, identifier, card };

// The nearest naming word before byte `start` on its line decides; words
// that only say "number" (No., Nr., #, номер) leave it to a word further
// back, and name an identifier when there is none.
NumberContext number_context(std::string_view text, size_t start);

// number_context for the numbers of one text, asked in the order they stand
// in it: the naming words found before one number are kept for the next
// while their windows overlap, so each byte before a number is read once
// however many numbers its line holds (a row of a contact list). Allocates
// nothing; a number before the last one asked about is answered afresh.
class NumberContextReader {
 public:
  explicit NumberContextReader(std::string_view text);
  NumberContext at(size_t start);

 private:
  // A naming word at [start, end) of the text; word_after: a word
  // character stands right after it.
  struct Hit {
    size_t start;
    size_t end;
    uint32_t word;
    bool word_after;
  };
  // The most naming words that start at one place (one begins the next).
  static constexpr size_t kMaxHitsAtOnePlace = 8;
  // Calls add(Hit) for each naming word that starts at `at` and ends by `bound`.
  template <class Add>
  void walk_from(size_t at, size_t bound, Add&& add) const;
  void keep(const Hit& hit);

  std::string_view text_;
  const NamingTrie* trie_;
  size_t walked_ = SIZE_MAX;  // the places before this one are walked
  bool before_walked_ = false;
  size_t line_start_ = 0;  // after the last line break walked
  // The words found whose window may still hold them, oldest first. A
  // window of kContextBytes bytes holds far fewer.
  // Left unset: only the first hit_count_ from first_hit_ on are read.
  std::array<Hit, 256> hits_;
  size_t first_hit_ = 0;
  size_t hit_count_ = 0;
};

// The word right before byte `start` (over at most a few blanks, quotes,
// colons, equals signs, opening brackets and the like) names a version,
// build, release or object identifier: Version 1.0.0.0,
// AssemblyVersion("1.0.0.0"), <version>1.2.3.4</version>, OID 1.3.6.1.
bool version_word_before(std::string_view text, size_t start);

}  // namespace fenx
