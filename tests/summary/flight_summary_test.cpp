/*
 * Checks three parts of the flight summary. describe_start turns a start in Unix seconds into a
 * local date, local time, UTC offset and UTC stamp in the process's time zone. summary_value maps
 * each summary key to a typed value or to empty. The output file names are built from an input
 * path. Each case sets the zone or options first, because the results depend on them.
 */
#include "summary/flight_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "summary/file_facts.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

// The POSIX zone "<-0330>3:30" is 3 h 30 west of UTC, so 00:00Z on 15 July reads 20:30 on the
// 14th. 1767324600 is 03:30Z on 2 January, which is still 1 January in New York.
TEST(FlightSummary, StartInTheLocalZone) {
  testing::ScopedTimeZone zone;
  struct Case {
    const char* zone;
    int64_t start;
    const char* fields;  // date, start, utc_offset, start_utc
  };
  const Case cases[] = {
      {"UTC0", 1778504700, "2026-05-11,13:05:00,+00:00,2026-05-11T13:05:00Z"},
      {testing::NEW_YORK_TZ, 1778504700, "2026-05-11,09:05:00,-04:00,2026-05-11T13:05:00Z"},
      // Standard time, and a local date the day before the UTC date.
      {testing::NEW_YORK_TZ, 1767324600, "2026-01-01,22:30:00,-05:00,2026-01-02T03:30:00Z"},
      // Half-hour offsets, east of UTC in summer and winter, and west of it.
      {testing::LORD_HOWE_TZ, 1768435200, "2026-01-15,11:00:00,+11:00,2026-01-15T00:00:00Z"},
      {testing::LORD_HOWE_TZ, 1784073600, "2026-07-15,10:30:00,+10:30,2026-07-15T00:00:00Z"},
      {"<-0330>3:30", 1784073600, "2026-07-14,20:30:00,-03:30,2026-07-15T00:00:00Z"},
      {"UTC0", 946684798, "1999-12-31,23:59:58,+00:00,1999-12-31T23:59:58Z"},
      {"UTC0", 2524604400, "2049-12-31,23:00:00,+00:00,2049-12-31T23:00:00Z"},
  };
  for (const Case& c : cases) {
    testing::set_time_zone(c.zone);
    FlightSummary summary;
    summary.start = c.start;
    describe_start(summary);
    EXPECT_EQ(summary.local_date + "," + summary.local_start + "," + summary.utc_offset + "," +
                  summary.start_utc,
              c.fields)
        << c.zone << " " << c.start;
  }
}

// A summary with every part set.
FlightSummary full_summary() {
  // Every number is 1 and every text is non-empty, so a key can only read empty if summary_value
  // misses its part.
  FlightSummary s;
  s.file = "A.DAT";
  s.aircraft = "N1";
  s.local_date = "2026-05-11";
  s.local_start = "09:05:00";
  s.utc_offset = "-04:00";
  s.start_utc = "2026-05-11T13:05:00Z";
  s.egt_max = 1;
  s.egt_max_at = "E1";
  s.cht_max = 1;
  s.cht_max_at = "C1";
  s.dif_max = 1;
  s.oil_min = 1;
  s.oil_max = 1;
  s.oat_min = 1;
  s.oat_max = 1;
  s.bat_min = 1;
  s.bat_max = 1;
  s.ff_max = 1;
  s.fuel_used = 1;
  s.rpm_max = 1;
  s.map_max = 1;
  s.cht_spread_max = 1;
  s.cht_over_s = 1;
  s.oil_over_s = 1;
  s.cht_cool_max = 1;
  s.cht_cool_at = "C1";
  s.sweeps = 1;
  s.gami_spread = 1;
  s.probes = "E1";
  return s;
}

TEST(FlightSummary, EveryKeyHasItsPart) {
  const FlightSummary s = full_summary();
  // Casting each index to SummaryKey walks every key in SUMMARY_KEYS order.
  for (size_t i = 0; i < SUMMARY_KEY_COUNT; ++i) {
    EXPECT_NE(summary_value(s, static_cast<SummaryKey>(i)).type, SummaryValue::Type::kEmpty)
        << SUMMARY_KEYS[i].name;
  }
  // An empty text is no value; the file and aircraft are always texts.
  const FlightSummary empty;
  EXPECT_EQ(summary_value(empty, SummaryKey::EGT_max_at).type, SummaryValue::Type::kEmpty);
  EXPECT_EQ(summary_value(empty, SummaryKey::date).type, SummaryValue::Type::kEmpty);
  EXPECT_EQ(summary_value(empty, SummaryKey::aircraft).type, SummaryValue::Type::kText);
}

// Output files go beside the input, whose directory prefix ends at the last '/', '\\' or drive
// colon, so "d:x.dat" gives "d:F00012-MEND.CSV". The log takes the input name without its last
// extension, so "a.b.c" gives "a.b", the dot in "dir.v2" is kept, and ".dat" leaves an empty name.
// no_suffix drops "-MEND".
TEST(FileFacts, OutputNames) {
  struct Case {
    const char* input;
    bool no_suffix;
    const char* flight_csv;
    const char* log;
  };
  const Case cases[] = {
      {"logs/R260511.JPI", false, "logs/F00012-MEND.CSV", "logs/R260511-FLIGHTS.CSV"},
      {"R260511.dat", true, "F00012.CSV", "R260511-FLIGHTS.CSV"},
      {"C:\\data\\IN.DAT", false, "C:\\data\\F00012-MEND.CSV", "C:\\data\\IN-FLIGHTS.CSV"},
      {"d:x.dat", false, "d:F00012-MEND.CSV", "d:x-FLIGHTS.CSV"},
      {"dir.v2/sub/in", false, "dir.v2/sub/F00012-MEND.CSV", "dir.v2/sub/in-FLIGHTS.CSV"},
      {"a.b.c", false, "F00012-MEND.CSV", "a.b-FLIGHTS.CSV"},
      {".dat", false, "F00012-MEND.CSV", "-FLIGHTS.CSV"},
  };
  for (const Case& c : cases) {
    FileState state;
    state.input_path = c.input;
    Options options;
    options.no_suffix = c.no_suffix;
    FileFacts facts;
    build_file_facts(facts, state, options);
    EXPECT_EQ(output_path(facts, flight_file_name(12, facts.no_suffix, ".CSV")), c.flight_csv)
        << c.input;
    EXPECT_EQ(output_path(facts, data_file_sibling_name(facts, "-FLIGHTS", ".CSV")), c.log)
        << c.input;
  }
  // Flight numbers pad to five digits, and 65535 fills them.
  EXPECT_EQ(flight_file_name(0, false, ".HTML"), "F00000-MEND.HTML");
  EXPECT_EQ(flight_file_name(65535, true, ".HTML"), "F65535.HTML");
}

}  // namespace
}  // namespace datmend
