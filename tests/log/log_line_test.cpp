#include "log/log_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "columns/column_table.h"
#include "log/flight_figures.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

class LogLineTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::set_time_zone("UTC0"); }
  testing::ScopedTimeZone zone_;
};

std::string line_of(const LoggedFlight& flight, const FigurePlan& plan,
                    const FlightFigures& figures) {
  std::string line;
  append_log_line(line, flight, plan, figures);
  return line;
}

TEST_F(LogLineTest, ColumnNames) {
  EXPECT_STREQ(LOG_COLUMN_NAMES,
               "file,aircraft,model,flight,date,start,utc_offset,start_utc,duration_s,interval_s,"
               "rows,oat_unit,EGT_max,EGT_max_at,CHT_max,CHT_max_at,DIF_max,OIL_min,OIL_max,"
               "OAT_min,OAT_max,BAT_min,BAT_max,FF_max,fuel_used,RPM_max,MAP_max,marks,"
               "na_fields\r\n");
}

TEST_F(LogLineTest, WholeLine) {
  // E1-E6, C1-C6, OIL, DIF, OAT, BAT, FF, USD, MARK.
  FigurePlan plan;
  plan_figures(plan, 700, 0x0A11F8FD);
  FlightFigures figures;
  SampleRecord sample;
  sample.values.fill(0);
  sample.values[0] = 1320, sample.values[3] = 1355, sample.values[10] = 371;
  sample.values[15] = 185, sample.values[21] = -7, sample.values[20] = 142;
  sample.values[23] = 95, sample.values[22] = 120, sample.values[MARK_SLOT] = 1;
  sample.dif[0] = 28;
  sample.na_bits[1] = 0x20;          // C6
  const int64_t start = 1778504700;  // 2026-05-11 13:05:00 UTC
  add_figures_row(figures, plan, start, sample);
  sample.values[22] = 135, sample.values[MARK_SLOT] = 0;
  add_figures_row(figures, plan, start + 6, sample);
  add_figures_row(figures, plan, start + 12, sample);
  finish_figures(figures, start + 12, 6);

  LoggedFlight flight;
  flight.file = "R260511.JPI";
  flight.aircraft = "N12345";
  flight.model = 700;
  flight.flight_number = 101;
  flight.start = start;
  flight.interval = 6;
  flight.fahrenheit = true;
  EXPECT_EQ(line_of(flight, plan, figures),
            "R260511.JPI,N12345,700,101,2026-05-11,13:05:00,+00:00,2026-05-11T13:05:00Z,12,6,3,"
            "F,1355,E4,371,C3,28,185,185,-7,-7,14.2,14.2,9.5,1.5,,,1,3\r\n");

  // Without rows: duration 0, every figure empty but the counts.
  flight.fahrenheit = false;
  flight.aircraft = "";
  EXPECT_EQ(line_of(flight, plan, FlightFigures{}),
            "R260511.JPI,,700,101,2026-05-11,13:05:00,+00:00,2026-05-11T13:05:00Z,0,6,0,C," +
                std::string(15, ',') + "0,0\r\n");
}

TEST_F(LogLineTest, StartInTheLocalZone) {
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
  FigurePlan plan;
  plan_figures(plan, 700, 0);
  for (const Case& c : cases) {
    testing::set_time_zone(c.zone);
    LoggedFlight flight;
    flight.file = "A.DAT";
    flight.start = c.start;
    flight.interval = 6;
    const std::string line = line_of(flight, plan, FlightFigures{});
    EXPECT_EQ(line.substr(11, line.find(",0,6,") - 11), c.fields) << c.zone << " " << c.start;
  }
}

TEST_F(LogLineTest, TextFieldsQuotedOnlyWhenTheyMustBe) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {"", ""},
      {"N12345", "N12345"},
      {"a b;c'd\t", "a b;c'd\t"},
      {"N1,2", "\"N1,2\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\rend", "\"line\rend\""},
      {"line\nend", "\"line\nend\""},
      {",", "\",\""},
  };
  for (const Case& c : cases) {
    std::string out = "x,";
    append_text_field(out, c.text);
    EXPECT_EQ(out, std::string("x,") + c.field) << c.text;
  }
}

}  // namespace
}  // namespace datmend
