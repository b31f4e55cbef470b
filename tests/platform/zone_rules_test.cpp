/*
 * Checks the reading of POSIX TZ strings into ZoneRules, and the conversions between local clock
 * fields and UTC seconds that use those rules. ReadsPosixValues checks either the parsed offsets
 * and flags or the rejection of each string. LocalToUtc and UtcToLocal check fixed instants around
 * changes, including clock fields that are out of range and have to be carried.
 * RoundTripAcrossChanges sends seconds near changes through the local clock and back. Outside
 * Windows, a last test sets the process zone to the same strings and compares offsets and local
 * readings with the C library's answers.
 */
#include "platform/zone_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/time_zones.h"

namespace datmend::platform {
namespace {

// Prints the fields unpadded and with no carrying, so that {2024, 3, 10, 1, 59, 59} reads
// "2024-3-10 1:59:59". Comparing these strings means every field must match exactly as given.
std::string show(const LocalTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
         " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
         std::to_string(t.second);
}

// Offsets are seconds east of UTC, the opposite sign to the POSIX text: "EST5" gives -18000 and
// "CET-1" gives 3600. With no daylight offset written, the daylight offset is one hour ahead of
// standard, as in EST5EDT's -14400. us_dates is expected only where a daylight name has no rules
// after it. "XXX-1:02:03" reads as 3600 + 120 + 3 = 3723.
TEST(ZoneRules, ReadsPosixValues) {
  struct Case {
    const char* tz;
    bool valid;
    int32_t std_offset;
    int32_t dst_offset;
    bool has_dst;
    bool us_dates;
  };
  // Lower-case names and quoted names are accepted. Each of the following must fail: a leading
  // colon, a zone name, a missing offset, a name shorter than three letters, a single rule, month
  // 13, week 0, weekday 7, Julian day 0, trailing text, hour 25, minute 60, an unclosed bracket
  // and an embedded space.
  const std::vector<Case> cases = {
      {"UTC0", true, 0, 0, false, false},
      {"EST5EDT", true, -18000, -14400, true, true},
      {"est+5edt", true, -18000, -14400, true, true},
      {"PST8PDT7", true, -28800, -25200, true, true},
      {"CET-1CEST,M3.5.0,M10.5.0/3", true, 3600, 7200, true, false},
      {"<+0530>-5:30", true, 19800, 19800, false, false},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", true, 37800, 39600, true, false},
      {"AAA3BBB,J60/0,300/0", true, -10800, -7200, true, false},
      {"XXX-1:02:03", true, 3723, 3723, false, false},
      {"", false, 0, 0, false, false},
      {"America/New_York", false, 0, 0, false, false},
      {":EST5EDT", false, 0, 0, false, false},
      {"EST", false, 0, 0, false, false},
      {"ES5", false, 0, 0, false, false},
      {"EST5EDT,M3.2.0", false, 0, 0, false, false},
      {"EST5EDT,M13.1.0,M11.1.0", false, 0, 0, false, false},
      {"EST5EDT,M3.0.0,M11.1.0", false, 0, 0, false, false},
      {"EST5EDT,M3.2.7,M11.1.0", false, 0, 0, false, false},
      {"EST5EDT,J0,J300", false, 0, 0, false, false},
      {"EST5EDT,M3.2.0,M11.1.0x", false, 0, 0, false, false},
      {"EST25", false, 0, 0, false, false},
      {"EST5:60", false, 0, 0, false, false},
      {"<AB>5", false, 0, 0, false, false},
      {"<ABC5", false, 0, 0, false, false},
      {"EST5 EDT", false, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<ZoneRules> rules = parse_posix_tz(c.tz);
    // ASSERT stops at the first string whose acceptance is wrong, and the streamed string names
    // it.
    ASSERT_EQ(rules.has_value(), c.valid) << c.tz;
    // A rejected string has nothing to compare, so its zero fields are never read.
    if (!rules) continue;
    EXPECT_EQ(rules->std_offset, c.std_offset) << c.tz;
    EXPECT_EQ(rules->dst_offset, c.dst_offset) << c.tz;
    EXPECT_EQ(rules->has_dst, c.has_dst) << c.tz;
    EXPECT_EQ(rules->us_dates, c.us_dates) << c.tz;
  }
}

// One zone string, a local clock reading, and the UTC second count that the two should match;
// label names the case in a failure message.
struct TimeCase {
  const char* tz;
  LocalTime local;
  int64_t utc;
  const char* label;
};

// Expected instants from the zone's offsets. A time that the clock shows twice is its later
// moment; a time that the clock skips takes the offset before the change.
const std::vector<TimeCase> LOCAL_CASES = {
    {"EST5EDT", {2024, 3, 10, 1, 59, 59}, 1710053999, "last second before the change"},
    {"EST5EDT", {2024, 3, 10, 2, 30, 0}, 1710055800, "skipped hour: standard time"},
    {"EST5EDT", {2024, 3, 10, 3, 0, 0}, 1710054000, "first second of daylight time"},
    {"EST5EDT", {2024, 11, 3, 0, 59, 59}, 1730609999, "before the repeated hour"},
    {"EST5EDT", {2024, 11, 3, 1, 30, 0}, 1730615400, "repeated hour: standard time"},
    {"EST5EDT", {2024, 11, 3, 2, 0, 0}, 1730617200, "after the change back"},
    {"EST5EDT", {2006, 3, 15, 12, 0, 0}, 1142442000, "before 2007: still standard in March"},
    {"EST5EDT", {2006, 4, 2, 3, 0, 0}, 1143961200, "before 2007: first Sunday in April"},
    {"EST5EDT", {2006, 10, 29, 0, 30, 0}, 1162096200, "before 2007: last Sunday in October"},
    {"EST5EDT", {2006, 10, 29, 3, 0, 0}, 1162108800, "before 2007: standard again"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 3, 31, 1, 59, 59}, 1711846799, "Europe, winter"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 3, 31, 3, 0, 0}, 1711846800, "Europe, spring"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 7, 1, 12, 0, 0}, 1719828000, "Europe, summer"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 10, 27, 2, 30, 0}, 1729992600, "Europe, repeated"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 10, 27, 3, 0, 0}, 1729994400, "Europe, autumn"},
    {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 1, 15, 12, 0, 0}, 1705280400, "south, summer"},
    {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 7, 15, 12, 0, 0}, 1721008800, "south, winter"},
    {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 4, 7, 2, 30, 0}, 1712421000, "south, repeated"},
    {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 10, 6, 2, 30, 0}, 1728145800, "south, skipped"},
    {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {2024, 1, 15, 12, 0, 0}, 1705280400, "half hour"},
    {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {2024, 7, 15, 12, 0, 0}, 1721007000, "half hour"},
    {"AAA3BBB,J60/0,300/0", {2024, 2, 29, 12, 0, 0}, 1709218800, "J60 skips February 29"},
    {"AAA3BBB,J60/0,300/0", {2024, 3, 1, 12, 0, 0}, 1709301600, "J60 is March 1"},
    {"AAA3BBB,J60/0,300/0", {2023, 3, 1, 12, 0, 0}, 1677679200, "J60 in a common year"},
    {"AAA3BBB,J60/0,300/0", {2024, 10, 26, 12, 0, 0}, 1729951200, "day 300 counts February 29"},
    {"AAA3BBB,J60/0,300/0", {2024, 10, 27, 12, 0, 0}, 1730041200, "after day 300"},
    // Irish winter time is the daylight time, one hour behind the standard (summer) time:
    // GMT until 2024-03-31 01:00 UTC, IST (UTC+1) until 10-27 01:00 UTC, then GMT.
    {"IST-1GMT0,M10.5.0,M3.5.0/1", {2024, 3, 31, 0, 59, 59}, 1711846799, "Dublin, winter"},
    {"IST-1GMT0,M10.5.0,M3.5.0/1", {2024, 3, 31, 1, 30, 0}, 1711848600, "Dublin, skipped"},
    {"IST-1GMT0,M10.5.0,M3.5.0/1", {2024, 3, 31, 2, 0, 0}, 1711846800, "Dublin, summer"},
    {"IST-1GMT0,M10.5.0,M3.5.0/1", {2024, 10, 27, 0, 30, 0}, 1729985400, "Dublin, still IST"},
    {"IST-1GMT0,M10.5.0,M3.5.0/1", {2024, 10, 27, 1, 30, 0}, 1729992600, "Dublin, repeated"},
    // UTC+12:45, from 2:45 on the last Sunday of September UTC+13:45 until 3:45 on the first
    // Sunday of April.
    {"<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
     {2024, 9, 29, 3, 0, 0},
     1727532900,
     "Chatham, skipped"},
    {"<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
     {2024, 4, 7, 3, 44, 0},
     1712415540,
     "Chatham, repeated"},
    {"EST5EDT", {2024, 3, 10, 1, 59, 60}, 1710054000, "second 60 carries into daylight time"},
    {"EST5EDT", {2024, 11, 3, 0, 60, 0}, 1730613600, "minute 60 carries into a repeated hour"},
    {"UTC0", {2021, 0, 1, 0, 0, 0}, 1606780800, "month 0 is December before"},
    {"UTC0", {2021, 13, 1, 0, 0, 0}, 1640995200, "month 13 is January after"},
    {"UTC0", {2021, 3, 0, 24, 0, 0}, 1614556800, "day 0 and hour 24"},
    {"UTC0", {2021, 1, 1, 0, -1, 0}, 1609459140, "minute -1"},
    {"UTC0", {2021, 1, 1, 0, 0, -1}, 1609459199, "second -1"},
    {"UTC0", {1965, 5, 20, 14, 10, 30}, -145705770, "before 1970"},
};

// Worked example: under EST5EDT, 2024-03-10 02:30 falls in the skipped hour. It is taken at -5
// hours, which gives 07:30 UTC (1710055800). That is later than the 07:00 UTC at which 03:00
// daylight time begins (1710054000).
TEST(ZoneRules, LocalToUtc) {
  for (const TimeCase& c : LOCAL_CASES) {
    const std::optional<ZoneRules> rules = parse_posix_tz(c.tz);
    ASSERT_TRUE(rules.has_value()) << c.tz;
    // The failure message carries both the zone and the case label, because one zone string
    // appears in many cases.
    EXPECT_EQ(zone_local_to_utc(*rules, c.local), c.utc) << c.tz << ": " << c.label;
  }
}

// Each UTC second must read back as exactly these normalised fields. In the autumn, 1730613599
// shows 1:59:59 daylight time, and the next second shows 1:00:00 standard time, which begins the
// repeated hour.
TEST(ZoneRules, UtcToLocal) {
  const std::vector<TimeCase> cases = {
      {"EST5EDT", {2024, 3, 10, 1, 59, 59}, 1710053999, "spring, before"},
      {"EST5EDT", {2024, 3, 10, 3, 0, 0}, 1710054000, "spring, after"},
      {"EST5EDT", {2024, 11, 3, 1, 59, 59}, 1730613599, "autumn, before"},
      {"EST5EDT", {2024, 11, 3, 1, 0, 0}, 1730613600, "autumn, after"},
      {"EST5EDT", {2006, 4, 2, 1, 59, 59}, 1143961199, "2006 spring, before"},
      {"EST5EDT", {2006, 4, 2, 3, 0, 0}, 1143961200, "2006 spring, after"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 4, 7, 2, 59, 59}, 1712419199, "south, before"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 4, 7, 2, 0, 0}, 1712419200, "south, after"},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {2024, 4, 7, 1, 59, 59}, 1712415599, "half, before"},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {2024, 4, 7, 1, 30, 0}, 1712415600, "half, after"},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", {2024, 10, 27, 1, 59, 59}, 1729990799, "Dublin, before"},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", {2024, 10, 27, 1, 0, 0}, 1729990800, "Dublin, after"},
      {"UTC0", {1969, 12, 31, 23, 59, 59}, -1, "before 1970"},
      {"UTC0", {2000, 2, 29, 0, 0, 0}, 951782400, "leap day"},
  };
  for (const TimeCase& c : cases) {
    const std::optional<ZoneRules> rules = parse_posix_tz(c.tz);
    ASSERT_TRUE(rules.has_value()) << c.tz;
    EXPECT_EQ(show(zone_utc_to_local(*rules, c.utc)), show(c.local)) << c.tz << ": " << c.label;
  }
}

// Every second of a day with a change maps back to itself through the local clock.
TEST(ZoneRules, RoundTripAcrossChanges) {
  // The four zones cover a change that comes forward, one that goes back, a southern zone whose
  // daylight time spans the new year, and a half-hour saving.
  for (const char* tz : {"EST5EDT", "CET-1CEST,M3.5.0,M10.5.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3",
                         "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"}) {
    const ZoneRules rules = *parse_posix_tz(tz);
    // These are the UTC midnights of 2024-03-10, 11-03, 03-31, 10-27, 04-06 and 10-05, the change
    // days of these zones. Each zone runs over all six days, so a day on which it has no change
    // checks plain round trips.
    for (const int64_t day :
         {1710028800, 1730592000, 1711843200, 1729987200, 1712361600, 1728086400}) {
      // The range runs from one day before to two days after each midnight, in steps of 7 seconds:
      // about 37,000 instants per day per zone.
      for (int64_t t = day - 86400; t < day + 2 * 86400; t += 7) {
        const LocalTime local = zone_utc_to_local(rules, t);
        const int64_t back = zone_local_to_utc(rules, local);
        // save is 3600 for the one-hour zones and 1800 for the +1030/+11 zone.
        const int64_t save = rules.dst_offset - rules.std_offset;
        // A repeated clock time comes back as its later instant.
        if (back != t) {
          // Only the first pass of a repeated reading can differ from t, and it must come back
          // exactly one save later.
          EXPECT_EQ(back, t + save) << tz << " at " << t << " " << show(local);
        }
      }
    }
  }
}

#ifndef _WIN32
// The local clock reading `seconds` after the start of `year`, as carried fields.
LocalTime clock_in_year(int year, int64_t seconds) {
  // The seconds field holds the whole distance into the year, and the conversion carries it into
  // month, day and time: 86400 reads as January 2 at 00:00. The distances stay below a year plus a
  // day, so they fit in int.
  return {year, 1, 1, 0, 0, static_cast<int>(seconds)};
}

// The rules read here and the C library's reading of the same TZ value agree on the offset
// at every change and around it, and so on the moment of every local time near a change,
// the first and last seconds of every skipped and repeated stretch included.
TEST(ZoneRules, AgreeWithTheCLibraryOnPosixValues) {
  // Declared before the loop, so it lives past every set_time_zone call in this test.
  testing::ScopedTimeZone restore;
  // Besides the earlier zones, the list adds a -3:30 offset, negative transition times ("/-2",
  // "/-1"), Julian days with hour 24, and a zero-based day rule.
  for (const char* tz : {"EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3",
                         "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "IST-1GMT0,M10.5.0,M3.5.0/1",
                         "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
                         "NST3:30NDT,M3.2.0,M11.1.0", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
                         "AAA3BBB,J60/0,300/0", "<+0330>-3:30<+0430>,J79/24,J263/24"}) {
    const ZoneRules rules = *parse_posix_tz(tz);
    // The C library now reads the same string, so utc_offset and local_to_calendar below give its
    // answers for comparison.
    testing::set_time_zone(tz);
    int changes = 0;
    // The scan covers 1970 to 2039. Each zone changes twice a year, which the count of 140 below
    // relies on.
    for (int year = 1970; year < 2040; ++year) {
      const int64_t new_year = clock_seconds({year, 1, 1, 0, 0, 0});
      for (int64_t from = new_year; from < new_year + 365 * 86400; from += 86400) {
        const std::optional<int32_t> first = utc_offset(from);
        // A day whose start and end share an offset is taken to hold no change.
        if (first == utc_offset(from + 86400)) continue;
        // The C library's change: the first second with the new offset.
        int64_t before = from;
        // Binary search. before always has the old offset and change never does, so when they are
        // one second apart, change is the first second of the new offset.
        int64_t change = from + 86400;
        while (change - before > 1) {
          const int64_t middle = before + (change - before) / 2;
          (utc_offset(middle) == first ? before : change) = middle;
        }
        // Each change found is counted, so that a zone with missing changes fails the total.
        ++changes;
        // Both sides of the change must agree: the last second at the old offset and the first
        // second at the new one.
        ASSERT_EQ(zone_utc_offset(rules, change - 1), *first) << tz << " at " << change;
        ASSERT_EQ(zone_utc_offset(rules, change), *utc_offset(change)) << tz << " at " << change;
        // change + offset turns the change instant into a clock count. With both offsets, plus or
        // minus 1, this gives the first and last readings of the skipped or repeated stretch. For
        // EST5EDT in spring, that is 01:59:59, 02:00:00 and 02:00:01, and 02:59:59, 03:00:00 and
        // 03:00:01.
        std::vector<int64_t> clocks;
        for (int32_t offset : {*first, *utc_offset(change)}) {
          for (int64_t step = -1; step <= 1; ++step) clocks.push_back(change + offset + step);
        }
        // The grid adds readings every 599 seconds over the day on either side of the change.
        for (int64_t clock = change - 86400; clock < change + 86400; clock += 599) {
          clocks.push_back(clock);
        }
        for (int64_t clock : clocks) {
          // clock - new_year is the distance from the year's first clock second, and clock_in_year
          // carries it. A reading past December 31 carries into the next year.
          const LocalTime local = clock_in_year(year, clock - new_year);
          ASSERT_EQ(local_to_calendar(local), zone_local_to_utc(rules, local))
              << tz << ": " << show(local);
        }
      }
    }
    // 70 years with two changes in each gives 140.
    EXPECT_EQ(changes, 140) << tz;
  }
}
#endif

}  // namespace
}  // namespace datmend::platform
