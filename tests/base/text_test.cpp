#include "base/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>

namespace datmend {
namespace {

TEST(TextTest, SpaceAndLowerCaseAgreeWithTheCLocale) {
  // Every byte value, against the C library in its default "C" locale.
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const bool ascii = value < 128;
    EXPECT_EQ(is_space(c), ascii && std::isspace(value) != 0) << value;
    EXPECT_EQ(lower_ascii(c), ascii ? static_cast<char>(std::tolower(value)) : c) << value;
  }
}

TEST(TextTest, DaysFromCivil) {
  struct Case {
    int64_t year;
    int64_t month;
    int64_t day;
    int64_t days;
  };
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
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int64_t month = 1; month <= 12; ++month) {
      const int64_t next =
          month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, month + 1, 1);
      EXPECT_EQ(next - days_from_civil(year, month, 1), lengths[month - 1] + (leap && month == 2))
          << year << "-" << month;
    }
  }
}

}  // namespace
}  // namespace datmend
