#pragma once
// Parcel numbers beyond the two carriers' patterns of the value kinds: the
// international number of the postal services (two letters, eight digits, a
// check digit and the country's two letters), the UPS number as its labels
// print it in groups, and a parcel number named as one in the words of many
// languages.
#include <string_view>

namespace fenx {

// A postal item number with a valid check digit stands in the text as a
// word, written whole or in the groups of a label.
bool holds_postal_item_number(std::string_view text);
// A UPS number written in groups ("1Z 999 AA1 01 2345 6784").
bool holds_grouped_ups_number(std::string_view text);
// A short text names a parcel or shipment number and gives it.
bool names_parcel_number(std::string_view text);

}  // namespace fenx
