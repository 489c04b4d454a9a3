/*
 * Checks whether a digit string in international form (the digits after "+" or "00") begins with
 * an assigned country calling code and leaves a national part of a length that code's plan issues.
 * A compile-time table pairs each code with a bitmask of the national lengths it allows, and a
 * static_assert proves the ascending order that the binary search in find_code needs.
 * fits_international_plan reads the first one, two, then three digits as a code, stops at the
 * first prefix found in the table, and tests the count of the remaining digits against that row's
 * mask. Stopping at the first match loses nothing, because no code in the table begins another: 1
 * and 7 begin no other code, and no three-digit code begins with a two-digit one.
 */
#include "stage_a/personal_data_phone_plan.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace fenx {

namespace {

// One row of the plan, keyed by the calling code as a plain number, so a prefix read digit by
// digit can be looked up directly.
struct CallingCode {
  uint16_t code;
  // Example: a row built from lengths({8, 9}) holds 256 | 512 = 768, so only national parts of
  // eight or nine digits fit that code.
  uint32_t lengths;  // bit n set: national significant numbers of n digits
};

// Turns a list of lengths into the mask stored in each row. Being constexpr, it runs while the
// table is compiled, and each n must be below 32: a larger shift is not a constant expression and
// fails to compile. A repeated length just sets the same bit again.
constexpr uint32_t lengths(std::initializer_list<int> issued) {
  // Starts empty, so an empty list yields a mask that no national length can match.
  uint32_t bits = 0;
  // Example: {8, 9, 10} sets bits 8, 9 and 10, giving 0x700.
  for (int n : issued) bits |= 1u << n;
  return bits;
}

// The assigned calling codes in ascending order, with the lengths of the
// numbers (fixed, mobile, toll-free and other services, but not those that
// can only be dialled within an area) that the plan of each code's main
// region issues. E.164 codes are prefix-free: no code begins another.
constexpr CallingCode kCallingCodes[] = {
    {1, lengths({10})},                                         // US
    {7, lengths({10, 14})},                                     // RU
    {20, lengths({8, 9, 10})},                                  // EG
    {27, lengths({5, 6, 7, 8, 9, 10})},                         // ZA
    {30, lengths({10, 11, 12})},                                // GR
    {31, lengths({5, 6, 7, 8, 9, 10, 11})},                     // NL
    {32, lengths({8, 9})},                                      // BE
    {33, lengths({9})},                                         // FR
    {34, lengths({9})},                                         // ES
    {36, lengths({8, 9})},                                      // HU
    {39, lengths({6, 7, 8, 9, 10, 11, 12})},                    // IT
    {40, lengths({6, 9})},                                      // RO
    {41, lengths({9, 12})},                                     // CH
    {43, lengths({4, 5, 6, 7, 8, 9, 10, 11, 12, 13})},          // AT
    {44, lengths({7, 9, 10})},                                  // GB
    {45, lengths({8})},                                         // DK
    {46, lengths({6, 7, 8, 9, 10, 12})},                        // SE
    {47, lengths({5, 8})},                                      // NO
    {48, lengths({6, 7, 8, 9, 10})},                            // PL
    {49, lengths({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},  // DE
    {51, lengths({8, 9})},                                      // PE
    {52, lengths({10, 11})},                                    // MX
    {53, lengths({6, 7, 8, 10})},                               // CU
    {54, lengths({10, 11})},                                    // AR
    {55, lengths({8, 9, 10, 11})},                              // BR
    {56, lengths({9, 10, 11})},                                 // CL
    {57, lengths({10, 11})},                                    // CO
    {58, lengths({10})},                                        // VE
    {60, lengths({8, 9, 10})},                                  // MY
    {61, lengths({5, 6, 7, 8, 9, 10, 12})},                     // AU
    {62, lengths({7, 8, 9, 10, 11, 12, 13})},                   // ID
    {63, lengths({6, 8, 9, 10, 11, 12, 13})},                   // PH
    {64, lengths({5, 6, 7, 8, 9, 10})},                         // NZ
    {65, lengths({8, 10, 11})},                                 // SG
    {66, lengths({8, 9, 10, 13})},                              // TH
    {81, lengths({8, 9, 10, 11, 12, 13, 14, 15, 16, 17})},      // JP
    {82, lengths({5, 6, 8, 9, 10, 11, 12, 13, 14})},            // KR
    {84, lengths({7, 8, 9, 10})},                               // VN
    {86, lengths({7, 8, 9, 10, 11, 12})},                       // CN
    {90, lengths({7, 10, 12, 13})},                             // TR
    {91, lengths({8, 9, 10, 11, 12, 13})},                      // IN
    {92, lengths({8, 9, 10, 11, 12})},                          // PK
    {93, lengths({9})},                                         // AF
    {94, lengths({9})},                                         // LK
    {95, lengths({6, 7, 8, 9, 10})},                            // MM
    {98, lengths({4, 5, 6, 7, 10})},                            // IR
    {211, lengths({9})},                                        // SS
    {212, lengths({9})},                                        // MA
    {213, lengths({8, 9})},                                     // DZ
    {216, lengths({8})},                                        // TN
    {218, lengths({9})},                                        // LY
    {220, lengths({7})},                                        // GM
    {221, lengths({9})},                                        // SN
    {222, lengths({8})},                                        // MR
    {223, lengths({8})},                                        // ML
    {224, lengths({8, 9})},                                     // GN
    {225, lengths({10})},                                       // CI
    {226, lengths({8})},                                        // BF
    {227, lengths({8})},                                        // NE
    {228, lengths({8})},                                        // TG
    {229, lengths({8})},                                        // BJ
    {230, lengths({7, 8, 10})},                                 // MU
    {231, lengths({7, 8, 9})},                                  // LR
    {232, lengths({8})},                                        // SL
    {233, lengths({8, 9})},                                     // GH
    {234, lengths({7, 8, 10, 11, 12, 13, 14})},                 // NG
    {235, lengths({8})},                                        // TD
    {236, lengths({8})},                                        // CF
    {237, lengths({8, 9})},                                     // CM
    {238, lengths({7})},                                        // CV
    {239, lengths({7})},                                        // ST
    {240, lengths({9})},                                        // GQ
    {241, lengths({7, 8})},                                     // GA
    {242, lengths({9})},                                        // CG
    {243, lengths({7, 9})},                                     // CD
    {244, lengths({9})},                                        // AO
    {245, lengths({7, 9})},                                     // GW
    {246, lengths({7})},                                        // IO
    {247, lengths({5, 6})},                                     // AC
    {248, lengths({7})},                                        // SC
    {249, lengths({9})},                                        // SD
    {250, lengths({8, 9})},                                     // RW
    {251, lengths({9})},                                        // ET
    {252, lengths({6, 7, 8, 9})},                               // SO
    {253, lengths({8})},                                        // DJ
    {254, lengths({7, 8, 9, 10})},                              // KE
    {255, lengths({9})},                                        // TZ
    {256, lengths({9})},                                        // UG
    {257, lengths({8})},                                        // BI
    {258, lengths({8, 9})},                                     // MZ
    {260, lengths({9})},                                        // ZM
    {261, lengths({9})},                                        // MG
    {262, lengths({9})},                                        // RE
    {263, lengths({5, 6, 7, 8, 9, 10})},                        // ZW
    {264, lengths({8, 9})},                                     // NA
    {265, lengths({7, 9})},                                     // MW
    {266, lengths({8})},                                        // LS
    {267, lengths({7, 8, 10})},                                 // BW
    {268, lengths({8, 9})},                                     // SZ
    {269, lengths({7})},                                        // KM
    {290, lengths({4, 5})},                                     // SH
    {291, lengths({7})},                                        // ER
    {297, lengths({7})},                                        // AW
    {298, lengths({6})},                                        // FO
    {299, lengths({6})},                                        // GL
    {350, lengths({8})},                                        // GI
    {351, lengths({9})},                                        // PT
    {352, lengths({4, 5, 6, 7, 8, 9, 10, 11})},                 // LU
    {353, lengths({7, 8, 9, 10})},                              // IE
    {354, lengths({7, 9})},                                     // IS
    {355, lengths({6, 7, 8, 9})},                               // AL
    {356, lengths({8})},                                        // MT
    {357, lengths({8})},                                        // CY
    {358, lengths({5, 6, 7, 8, 9, 10, 11, 12})},                // FI
    {359, lengths({6, 7, 8, 9})},                               // BG
    {370, lengths({8})},                                        // LT
    {371, lengths({8})},                                        // LV
    {372, lengths({7, 8, 10})},                                 // EE
    {373, lengths({8})},                                        // MD
    {374, lengths({8})},                                        // AM
    {375, lengths({6, 7, 8, 9, 10, 11})},                       // BY
    {376, lengths({6, 8, 9})},                                  // AD
    {377, lengths({8, 9})},                                     // MC
    {378, lengths({8, 10})},                                    // SM
    {380, lengths({9, 10})},                                    // UA
    {381, lengths({6, 7, 8, 9, 10, 11, 12})},                   // RS
    {382, lengths({8, 9})},                                     // ME
    {383, lengths({8, 9})},                                     // XK
    {385, lengths({6, 7, 8, 9})},                               // HR
    {386, lengths({5, 6, 7, 8})},                               // SI
    {387, lengths({8, 9})},                                     // BA
    {389, lengths({8})},                                        // MK
    {420, lengths({9, 10, 11, 12})},                            // CZ
    {421, lengths({6, 7, 9})},                                  // SK
    {423, lengths({7, 9})},                                     // LI
    {500, lengths({5})},                                        // FK
    {501, lengths({7, 11})},                                    // BZ
    {502, lengths({8, 11})},                                    // GT
    {503, lengths({7, 8, 11})},                                 // SV
    {504, lengths({8, 11})},                                    // HN
    {505, lengths({8})},                                        // NI
    {506, lengths({8, 10})},                                    // CR
    {507, lengths({7, 8, 10, 11})},                             // PA
    {508, lengths({6, 9})},                                     // PM
    {509, lengths({8})},                                        // HT
    {590, lengths({9})},                                        // GP
    {591, lengths({8, 9})},                                     // BO
    {592, lengths({7})},                                        // GY
    {593, lengths({8, 9, 10, 11})},                             // EC
    {594, lengths({9})},                                        // GF
    {595, lengths({6, 7, 8, 9, 10, 11})},                       // PY
    {596, lengths({9})},                                        // MQ
    {597, lengths({6, 7})},                                     // SR
    {598, lengths({7, 8, 10})},                                 // UY
    {599, lengths({7, 8})},                                     // CW
    {670, lengths({7, 8})},                                     // TL
    {672, lengths({6})},                                        // NF
    {673, lengths({7})},                                        // BN
    {674, lengths({7})},                                        // NR
    {675, lengths({7, 8})},                                     // PG
    {676, lengths({5, 7})},                                     // TO
    {677, lengths({5, 7})},                                     // SB
    {678, lengths({5, 7})},                                     // VU
    {679, lengths({7, 11})},                                    // FJ
    {680, lengths({7})},                                        // PW
    {681, lengths({6, 9})},                                     // WF
    {682, lengths({5})},                                        // CK
    {683, lengths({4, 7})},                                     // NU
    {685, lengths({5, 6, 7, 10})},                              // WS
    {686, lengths({5, 8})},                                     // KI
    {687, lengths({6})},                                        // NC
    {688, lengths({5, 6, 7})},                                  // TV
    {689, lengths({6, 8, 9})},                                  // PF
    {690, lengths({4, 5, 6, 7})},                               // TK
    {691, lengths({7})},                                        // FM
    {692, lengths({7})},                                        // MH
    {800, lengths({8})},                                        // 001
    {808, lengths({8})},                                        // 001
    {850, lengths({8, 10})},                                    // KP
    {852, lengths({5, 6, 7, 8, 9, 11})},                        // HK
    {853, lengths({7, 8})},                                     // MO
    {855, lengths({8, 9, 10})},                                 // KH
    {856, lengths({8, 9, 10})},                                 // LA
    {870, lengths({9, 12})},                                    // 001
    {878, lengths({12})},                                       // 001
    {880, lengths({6, 7, 8, 9, 10})},                           // BD
    {881, lengths({9})},                                        // 001
    {882, lengths({7, 8, 9, 10, 11, 12})},                      // 001
    {883, lengths({9, 10, 12})},                                // 001
    {886, lengths({7, 8, 9, 10, 11})},                          // TW
    {888, lengths({11})},                                       // 001
    {960, lengths({7, 10})},                                    // MV
    {961, lengths({7, 8})},                                     // LB
    {962, lengths({8, 9})},                                     // JO
    {963, lengths({8, 9})},                                     // SY
    {964, lengths({8, 9, 10})},                                 // IQ
    {965, lengths({7, 8})},                                     // KW
    {966, lengths({9, 10})},                                    // SA
    {967, lengths({7, 8, 9})},                                  // YE
    {968, lengths({7, 8, 9})},                                  // OM
    {970, lengths({8, 9, 10})},                                 // PS
    {971, lengths({5, 6, 7, 8, 9, 10, 11, 12})},                // AE
    {972, lengths({7, 8, 9, 10, 11, 12})},                      // IL
    {973, lengths({8})},                                        // BH
    {974, lengths({7, 8, 9})},                                  // QA
    {975, lengths({7, 8})},                                     // BT
    {976, lengths({8, 9, 10})},                                 // MN
    {977, lengths({8, 10, 11})},                                // NP
    {979, lengths({9})},                                        // 001
    {992, lengths({9})},                                        // TJ
    {993, lengths({8})},                                        // TM
    {994, lengths({9})},                                        // AZ
    {995, lengths({9})},                                        // GE
    {996, lengths({9, 10})},                                    // KG
    {998, lengths({9})},                                        // UZ
};

// The longest code in the table has three digits, so fits_international_plan never tries a prefix
// longer than this. A longer code added to the table would not be found unless this grows with it.
constexpr size_t kMaxCodeDigits = 3;

// Checked at compile time over each pair of neighbouring rows. Strictly ascending order also rules
// out duplicate codes, which lower_bound could otherwise resolve to either row.
constexpr bool ascending_codes() {
  // Starts at 1 so that each row is compared with the one before it; a table of one row passes
  // trivially.
  for (size_t i = 1; i < std::size(kCallingCodes); ++i)
    if (kCallingCodes[i - 1].code >= kCallingCodes[i].code) return false;
  return true;
}
// Adding a row out of order breaks the build here instead of making find_code silently miss codes.
static_assert(ascending_codes(), "calling codes sorted for the binary search");

// Binary search over the sorted table; returns the row for an exactly matching code, or null.
// Example: 35 is not in the table, so lower_bound lands on the row for 36, the code check fails,
// and the result is null.
const CallingCode* find_code(uint16_t code) {
  // Kept as the one-past-the-end pointer so the result can be checked against it before it is
  // dereferenced.
  const auto* end = std::end(kCallingCodes);
  // The comparator takes the row first and the key second, the argument order lower_bound passes
  // when comparing an element with the searched value.
  const auto* found = std::lower_bound(std::begin(kCallingCodes), end, code,
                                       [](const CallingCode& row, uint16_t c) { return row.code < c; });
  // lower_bound only gives the first row not below the key; the equality test turns "nearest
  // larger code" into "not found".
  return found != end && found->code == code ? found : nullptr;
}

}  // namespace

// Example: "4930123456" has ten digits. Prefix 4 has no row, prefix 49 does, leaving 8 national
// digits; bit 8 is set in that row, so the result is true. With "12025550123", prefix 1 matches at
// once and leaves 10 digits, which its row allows.
bool fits_international_plan(std::string_view digits) {
  // Grows by one digit per pass, so each pass looks up the prefix of the current length without
  // rereading earlier digits.
  uint16_t code = 0;
  // The bound length < digits.size() keeps at least one digit for the national part, so an empty
  // or one-digit input skips the loop and returns false. A two-digit input tries only the
  // one-digit prefix.
  for (size_t length = 1; length <= kMaxCodeDigits && length < digits.size(); ++length) {
    // Expects ASCII digits, as the header states; the code stays within 999, which fits uint16_t.
    code = static_cast<uint16_t>(code * 10 + (digits[length - 1] - '0'));
    // A calling code never begins with 0.
    if (code == 0) return false;
    // The first prefix that names a code decides the answer, whether or not its length check then
    // passes; longer prefixes are never tried after a match.
    if (const CallingCode* row = find_code(code)) {
      // Always at least one, because length is below digits.size().
      const size_t national = digits.size() - length;
      // The national < 32 test keeps the shift defined for long inputs: 40 digits after a
      // one-digit code give 39, which fails here instead of shifting by 39. Every mask in the
      // table uses only bits up to 17, so any length of 18 or more is rejected either way.
      return national < 32 && (row->lengths & (1u << national)) != 0;
    }
  }
  // Reached when none of the first three prefixes is an assigned code, for example "999…": 9, 99
  // and 999 have no row.
  return false;
}

}  // namespace fenx
