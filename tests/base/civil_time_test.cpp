/*
 * Checks the calendar arithmetic of civil_time.h: day counts from 1970-01-01 for fixed dates,
 * month lengths under the Gregorian leap rule, round trips from days back to dates, floor division
 * and modulo on negative numbers, and the text of UTC offsets.
 */
#include "base/civil_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace datmend {
namespace {

TEST(CivilTime, DaysFromCivil) {
  struct Case {
    int64_t year;
    int64_t month;
    int64_t day;
    int64_t days;
  };
  // Example: 1970 to 2000 spans 30 years with 7 leap days, 10957 days; January's 31 and February's
  // first 28 add 59, so 2000-02-29 is 11016.
  const Case cases[] = {
      {1970, 1, 1, 0},      {1969, 12, 31, -1},  {2000, 2, 29, 11016},  {2000, 3, 1, 11017},
      {1900, 3, 1, -25508}, {2024, 3, 5, 19787}, {1600, 1, 1, -135140}, {-1, 12, 31, -719529},
      {2100, 3, 1, 47541},  {1950, 1, 1, -7305},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.days)
        << c.year << "-" << c.month << "-" << c.day;
  }
  // Month lengths over four centuries, leap years by the Gregorian rule.
  const int64_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int64_t year = 1800; year < 2200; ++year) {
    // The range holds 1800, 1900 and 2100, which are not leap years, and 2000, which is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int64_t month = 1; month <= 12; ++month) {
      const int64_t next =
          month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, month + 1, 1);
      // The bool adds 1 only for February of a leap year.
      EXPECT_EQ(next - days_from_civil(year, month, 1), lengths[month - 1] + (leap && month == 2))
          << year << "-" << month;
    }
  }
}

TEST(CivilTime, CivilFromDaysTurnsDaysBack) {
  // 16495 days, about 2190 years either side of 1970; ASSERT stops at the first failure rather
  // than reporting thousands.
  for (int64_t days = -800000; days <= 800000; days += 97) {
    const CivilDate date = civil_from_days(days);
    ASSERT_EQ(days_from_civil(date.year, date.month, date.day), days) << days;
    ASSERT_GE(date.month, 1);
    ASSERT_LE(date.month, 12);
    ASSERT_GE(date.day, 1);
    ASSERT_LE(date.day, 31);
  }
  EXPECT_EQ(civil_from_days(-1).year, 1969);
  EXPECT_EQ(civil_from_days(11016).month, 2);
  EXPECT_EQ(civil_from_days(11016).day, 29);
}

TEST(CivilTime, FloorDivisionRoundsDown) {
  struct Case {
    int64_t a, b, quotient, remainder;
  };
  const Case cases[] = {
      {7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {0, 5, 0, 0}, {-1, 86400, -1, 86399}};
  for (const Case& c : cases) {
    EXPECT_EQ(floor_div(c.a, c.b), c.quotient) << c.a << "/" << c.b;
    EXPECT_EQ(floor_mod(c.a, c.b), c.remainder) << c.a << "%" << c.b;
  }
}

TEST(CivilTime, UtcOffsetText) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  // -59 seconds rounds to zero minutes yet keeps its minus sign; 34200 seconds is 9 h 30 min.
  const Case cases[] = {{0, "+00:00"},     {3600, "+01:00"},   {-18000, "-05:00"},
                        {34200, "+09:30"}, {-12600, "-03:30"}, {49500, "+13:45"},
                        {-59, "-00:00"},   {86340, "+23:59"}};
  for (const Case& c : cases) {
    std::string out;
    append_utc_offset(out, c.seconds);
    EXPECT_EQ(out, c.text) << c.seconds;
  }
}

}  // namespace
}  // namespace datmend
