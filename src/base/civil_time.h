// Calendar arithmetic of the proleptic Gregorian calendar on counts of days and seconds
// since 1970-01-01, and the text of a UTC offset. Exact for every 64-bit input that does not
// overflow; nothing here depends on the C library or the time zone.
#ifndef DATMEND_BASE_CIVIL_TIME_H_
#define DATMEND_BASE_CIVIL_TIME_H_

#include <cstdint>
#include <string>

namespace datmend {

inline constexpr int64_t DAY_SECONDS = 86400;

// Division and remainder rounded towards minus infinity (b > 0).
constexpr int64_t floor_div(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
constexpr int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

struct CivilDate {
  int64_t year = 1970;
  int month = 1;  // 1 = January
  int day = 1;
};

// Days from 1970-01-01 to a date (month 1 to 12), negative before it.
constexpr int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The date `days` days after 1970-01-01.
constexpr CivilDate civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = floor_div(days, 146097);
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {year_of_era + era * 400 + (month <= 2), month, day};
}

// "+HH:MM" or "-HH:MM" of an offset in seconds east of UTC; seconds below a minute are
// dropped (towards zero).
inline void append_utc_offset(std::string& out, int64_t seconds) {
  const int64_t magnitude = seconds < 0 ? -seconds : seconds;
  const int64_t minutes = magnitude / 60;
  out += seconds < 0 ? '-' : '+';
  out += static_cast<char>('0' + minutes / 600 % 10);
  out += static_cast<char>('0' + minutes / 60 % 10);
  out += ':';
  out += static_cast<char>('0' + minutes % 60 / 10);
  out += static_cast<char>('0' + minutes % 10);
}

}  // namespace datmend

#endif  // DATMEND_BASE_CIVIL_TIME_H_
