/*
 * Checks how a pair of packed 16-bit words, one for the time and one for the date, becomes
 * calendar fields and seconds since the epoch. unpack_date_time must return the fields exactly as
 * stored, with no range checks. packed_to_time must match fixed UTC and New York instants,
 * including out-of-range fields that carry into the next unit and local times that a
 * daylight-saving change skips or repeats. Each fixture test sets TZ before converting, and the
 * fixture puts the earlier setting back.
 */
#include "flight/packed_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

// The year field sits in bits 9 to 15, the month in 5 to 8 and the day in 0 to 4. For example,
// date_word(21, 8, 17) is 0x2A00 + 0x100 + 0x11 = 0x2B11.
constexpr uint16_t date_word(int year_field, int month, int day) {
  return static_cast<uint16_t>((year_field << 9) | (month << 5) | day);
}
// The hour sits in bits 11 to 15, the minute in 5 to 10 and half the seconds in 0 to 4, so a
// stored second is always even. For example, time_word(13, 45, 29) is 0x6DBD, which reads back as
// 13:45:58.
constexpr uint16_t time_word(int hour, int minute, int half_seconds) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | half_seconds);
}

// Sets TZ for one test and puts the old setting back afterwards.
class PackedTimeTest : public ::testing::Test {
 private:
  // Lives for the whole test, so a test may call set_time_zone any number of times and still leave
  // TZ as it was.
  testing::ScopedTimeZone zone_;
};

// Uses no fixture and sets no zone, because the expected values are the stored fields and no
// calendar conversion takes place.
TEST(UnpackDateTime, FieldsAsStored) {
  struct Case {
    const char* label;
    uint16_t time;
    uint16_t date;
    platform::LocalTime expected;
  };
  // Year field 21 gives 2021 and 49 gives 2049, but 50 gives 1950 and 99 gives 1999, while 100 and
  // 127 give 2000 and 2027 again. The all-ones words show that month 15, day 31, hour 31, minute
  // 63 and second 62 come back unchanged.
  const Case cases[] = {
      {"zero words", 0x0000, 0x0000, {2000, 0, 0, 0, 0, 0}},
      {"all ones", 0xFFFF, 0xFFFF, {2027, 15, 31, 31, 63, 62}},
      // 13:45:58 on 17 August of year field 21.
      {"ordinary", 0x6DBD, 0x2B11, {2021, 8, 17, 13, 45, 58}},
      {"year field 49", 0x0000, 0x6221, {2049, 1, 1, 0, 0, 0}},
      {"year field 50", 0x0000, 0x6421, {1950, 1, 1, 0, 0, 0}},
      {"year field 99", 0x0000, 0xC621, {1999, 1, 1, 0, 0, 0}},
      {"year field 100", 0x0000, 0xC821, {2000, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const platform::LocalTime local = unpack_date_time(c.time, c.date);
    EXPECT_EQ(local.year, c.expected.year) << c.label;
    EXPECT_EQ(local.month, c.expected.month) << c.label;
    EXPECT_EQ(local.day, c.expected.day) << c.label;
    EXPECT_EQ(local.hour, c.expected.hour) << c.label;
    EXPECT_EQ(local.minute, c.expected.minute) << c.label;
    EXPECT_EQ(local.second, c.expected.second) << c.label;
  }
}

// The expected instants carry out-of-range fields into the next unit. For the all-ones words,
// month 15 of 2027 is March 2028, hour 31 on the 31st is 07:00 on 1 April, and 63:62 adds 1:04:02,
// giving 08:04:02. The zero words, month 0 and day 0 of 2000, step back to December 1999 and then
// to 30 November.
struct TimeCase {
  const char* label;
  uint16_t time;
  uint16_t date;
  int64_t utc;       // the calendar time with TZ "UTC0"
  int64_t new_york;  // the calendar time in New York (EST, or EDT in summer)
  // Before 1970, or on a date where the US daylight-saving rules before and since 2007
  // differ: the Windows C runtime converts these differently or not at all.
  bool posix_only;
};

// The expected values come from the epoch (2000-01-01 00:00 UTC is 946684800) and the
// zone's offsets, -5 hours in winter and -4 in summer.
const TimeCase kTimeCases[] = {
    {"2000-01-01 00:00", time_word(0, 0, 0), date_word(0, 1, 1), 946684800, 946702800, false},
    {"year 49: 2049-12-31 23:59:58", time_word(23, 59, 29), date_word(49, 12, 31), 2524607998,
     2524625998, false},
    {"year 100 is 2000", time_word(0, 0, 0), date_word(100, 1, 1), 946684800, 946702800, false},
    {"year 127 is 2027 (summer)", time_word(0, 0, 0), date_word(127, 6, 1), 1811808000, 1811822400,
     false},
    {"month 0: 2009-12-15 12:00", time_word(12, 0, 0), date_word(10, 0, 15), 1260878400, 1260896400,
     false},
    {"month 13: 2011-01-15 12:00", time_word(12, 0, 0), date_word(10, 13, 15), 1295092800,
     1295110800, false},
    {"month 15: 2011-03-15 12:00, daylight time", time_word(12, 0, 0), date_word(10, 15, 15),
     1300190400, 1300204800, true},
    {"day 0: 2010-02-28 12:00", time_word(12, 0, 0), date_word(10, 3, 0), 1267358400, 1267376400,
     false},
    {"day 31 of April: 2010-05-01 12:00", time_word(12, 0, 0), date_word(10, 4, 31), 1272715200,
     1272729600, false},
    {"hour 24: 2010-07-01 00:00", time_word(24, 0, 0), date_word(10, 6, 30), 1277942400, 1277956800,
     false},
    {"hour 31: 2010-01-02 07:00", time_word(31, 0, 0), date_word(10, 1, 1), 1262415600, 1262433600,
     false},
    {"minute 60: 11:00", time_word(10, 60, 0), date_word(10, 1, 1), 1262343600, 1262361600, false},
    {"minute 63: 11:03", time_word(10, 63, 0), date_word(10, 1, 1), 1262343780, 1262361780, false},
    {"second 60: 11:00:00", time_word(10, 59, 30), date_word(10, 1, 1), 1262343600, 1262361600,
     false},
    {"second 62: 11:00:02", time_word(10, 59, 31), date_word(10, 1, 1), 1262343602, 1262361602,
     false},
    {"summer: 2015-07-04 12:30", time_word(12, 30, 0), date_word(15, 7, 4), 1436013000, 1436027400,
     false},
    {"winter: 2015-01-15 08:00", time_word(8, 0, 0), date_word(15, 1, 15), 1421308800, 1421326800,
     false},
    {"zero words: 1999-11-30 00:00", 0x0000, 0x0000, 943920000, 943938000, false},
    {"all ones: 2028-04-01 08:04:02", 0xFFFF, 0xFFFF, 1838189042, 1838203442, true},
    {"year 50: 1950-01-01 00:00", time_word(0, 0, 0), date_word(50, 1, 1), -631152000, -631134000,
     true},
    {"1965-05-20 14:10:30, daylight time", time_word(14, 10, 15), date_word(65, 5, 20), -145705770,
     -145691370, true},
    {"1969-12-31 23:59:58", time_word(23, 59, 29), date_word(69, 12, 31), -2, 17998, true},
};

#ifdef _WIN32
// The Windows C runtime reads TZ only as a rule of names and offsets, so New York is spelled that
// way there, while POSIX systems take the tz database name.
constexpr const char* kNewYork = "EST5EDT";
// Decides whether cases marked posix_only are run.
constexpr bool kPosix = false;
#else
constexpr const char* kNewYork = "America/New_York";
constexpr bool kPosix = true;
#endif

TEST_F(PackedTimeTest, Utc) {
  testing::set_time_zone("UTC0");
  for (const TimeCase& c : kTimeCases) {
    if (c.posix_only && !kPosix) continue;
    EXPECT_EQ(packed_to_time(c.time, c.date), std::optional<int64_t>(c.utc)) << c.label;
  }
}

// The new_york column lies 18000 seconds after utc in winter and 14400 in summer. For example,
// 946702800 - 946684800 = 18000.
TEST_F(PackedTimeTest, NewYork) {
  testing::set_time_zone(kNewYork);
  for (const TimeCase& c : kTimeCases) {
    if (c.posix_only && !kPosix) continue;
    EXPECT_EQ(packed_to_time(c.time, c.date), std::optional<int64_t>(c.new_york)) << c.label;
  }
}

// Starts at the changes of daylight time, with the zone's offsets on either side; the UTC
// moments are worked out by hand from those offsets.
TEST_F(PackedTimeTest, AroundChangesOfDaylightTime) {
  struct Case {
    const char* label;
    const char* zone;
    uint16_t time;
    uint16_t date;
    int64_t utc;
  };
  // At the March change, 2:59:60 normalizes to 3:00 EDT, which is 07:00 UTC, while the skipped
  // 2:30 takes the earlier offset, EST, and gives 07:30 UTC. A repeated time takes the later
  // offset. Lord Howe's half-hour change and Chatham's +12:45 cover changes that are not whole
  // hours.
  const Case cases[] = {
      {"New York 2021-03-14 2:59:60 is 3:00 EDT (UTC-4), 07:00 UTC", testing::NEW_YORK_TZ,
       time_word(2, 59, 30), date_word(21, 3, 14), 1615705200},
      {"New York 2021-03-14 2:30 is skipped: EST (UTC-5), 07:30 UTC", testing::NEW_YORK_TZ,
       time_word(2, 30, 0), date_word(21, 3, 14), 1615707000},
      {"New York 2021-11-07 1:59:60 is 2:00 EST (UTC-5), 07:00 UTC", testing::NEW_YORK_TZ,
       time_word(1, 59, 30), date_word(21, 11, 7), 1636268400},
      {"New York 2021-11-07 1:30 comes twice: the later, EST, 06:30 UTC", testing::NEW_YORK_TZ,
       time_word(1, 30, 0), date_word(21, 11, 7), 1636266600},
      {"Lord Howe 2021-10-03 2:29:60 is 2:30 at UTC+11, 10-02 15:30 UTC", testing::LORD_HOWE_TZ,
       time_word(2, 29, 30), date_word(21, 10, 3), 1633188600},
      {"Dublin 2021-03-28 0:59:60 is 1:00, skipped: GMT, 01:00 UTC", testing::DUBLIN_TZ,
       time_word(0, 59, 30), date_word(21, 3, 28), 1616893200},
      {"Dublin 2021-10-31 1:30 comes twice: the later, GMT, 01:30 UTC", testing::DUBLIN_TZ,
       time_word(1, 30, 0), date_word(21, 10, 31), 1635643800},
      {"Chatham 2021-09-26 2:44:60 is 2:45, skipped: UTC+12:45, 09-25 14:00 UTC",
       testing::CHATHAM_TZ, time_word(2, 44, 30), date_word(21, 9, 26), 1632578400},
  };
  for (const Case& c : cases) {
    // The zone changes with each case, and the fixture restores the original only once, after the
    // loop.
    testing::set_time_zone(c.zone);
    EXPECT_EQ(packed_to_time(c.time, c.date), std::optional<int64_t>(c.utc)) << c.label;
  }
}

// 1:30 on 2021-11-07 in New York comes twice; it is 06:30 UTC (EST) whatever was converted
// before it.
TEST_F(PackedTimeTest, RepeatedHourDoesNotDependOnEarlierConversions) {
  testing::set_time_zone(testing::NEW_YORK_TZ);
  const uint16_t repeated_time = time_word(1, 30, 0);
  const uint16_t repeated_date = date_word(21, 11, 7);
  // Each earlier conversion lands in a different kind of local time: summer, winter, a skipped
  // hour, and the repeated hour itself. A result that followed the previous conversion would
  // therefore differ in at least one round.
  const struct {
    const char* label;
    uint16_t time;
    uint16_t date;
  } before[] = {
      {"after a summer start", time_word(12, 0, 0), date_word(21, 7, 4)},
      {"after a winter start", time_word(12, 0, 0), date_word(21, 1, 15)},
      {"after a skipped start", time_word(2, 30, 0), date_word(21, 3, 14)},
      {"after itself", repeated_time, repeated_date},
  };
  for (const auto& b : before) {
    (void)packed_to_time(b.time, b.date);
    EXPECT_EQ(packed_to_time(repeated_time, repeated_date), std::optional<int64_t>(1636266600))
        << b.label;
  }
}

#ifdef _WIN32
// The Windows C runtime has no calendar time before 1970: such a start is reported empty,
// never as a wrong time.
TEST_F(PackedTimeTest, BeforeNineteenSeventyIsEmptyOnWindows) {
  // Year field 50 is 1950-01-01, which lies before the epoch even in UTC.
  testing::set_time_zone("UTC0");
  EXPECT_EQ(packed_to_time(time_word(0, 0, 0), date_word(50, 1, 1)), std::nullopt);
}
#endif

}  // namespace
}  // namespace datmend
