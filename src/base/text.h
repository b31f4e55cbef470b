// Small helpers on text and dates that do not depend on the C library's locale.
#ifndef DATMEND_BASE_TEXT_H_
#define DATMEND_BASE_TEXT_H_

#include <cstdint>

namespace datmend {

// The white space of C's isspace in the "C" locale: space, \t, \n, \v, \f and \r.
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ASCII letters to lower case; every other byte as it is.
constexpr char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (month 1 to 12),
// negative before it.
constexpr int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace datmend

#endif  // DATMEND_BASE_TEXT_H_
