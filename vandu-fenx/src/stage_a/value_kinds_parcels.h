#pragma once
// Parcel numbers beyond the two carriers' patterns of the value kinds: the
// international number of the postal services (two letters, eight digits, a
// check digit and the country's two letters), the UPS number as its labels
// print it in groups, the prefixed numbers of carriers, and a parcel number
// named as one in the words of many languages.
#include <string_view>

namespace fenx {

// The parcel numbers of a text, found in one walk of its runs of digits.
struct ParcelNumbers {
  // A UPS number written in groups ("1Z 999 AA1 01 2345 6784").
  bool grouped_ups = false;
  // A postal item number with a valid check digit stands in the text as a
  // word, written whole or in the groups of a label.
  bool postal_item = false;
  // A short text names a parcel or shipment number and gives it.
  bool named = false;
  // A short text holds a carrier's prefixed number ("TBA303912345000",
  // "JJD000390007827312345") or a USPS number with its routing part.
  bool carrier = false;
};
// `digit_stretches`: whether the text may hold a digit, six or more digits
// or blanks and a digit (every postal item and grouped UPS number does);
// false where it is known not to.
ParcelNumbers find_parcel_numbers(std::string_view text, bool digit_stretches = true);

}  // namespace fenx
