/*
 * Tests the CSV flight-log row: the header of column names, the whole line built from a
 * FlightSummary, and the quoting of text fields. line_of wraps append_log_line into an empty
 * string, so each check compares exactly one line ending in "\r\n".
 */
#include "log/log_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/time_zones.h"

namespace datmend {
namespace {

// Starting from an empty string, the result holds only this summary's line, so it can be compared
// whole.
std::string line_of(const FlightSummary& summary) {
  std::string line;
  append_log_line(line, summary);
  return line;
}

// The header must keep the same column order as the values written by append_log_line, and it also
// ends in CRLF.
TEST(LogLine, ColumnNames) {
  std::string names;
  append_log_names(names);
  EXPECT_EQ(names,
            "file,aircraft,model,flight,date,start,utc_offset,start_utc,duration_s,interval_s,"
            "rows,oat_unit,EGT_max,EGT_max_at,CHT_max,CHT_max_at,DIF_max,OIL_min,OIL_max,"
            "OAT_min,OAT_max,BAT_min,BAT_max,FF_max,fuel_used,RPM_max,MAP_max,marks,"
            "na_fields,CHT_spread_max,CHT_over_s,OIL_over_s,CHT_cool_max,CHT_cool_at,sweeps,"
            "gami_spread,probes\r\n");
}

// A flight of E1-E6, C1-C6, OIL, DIF, OAT, BAT, FF, USD and MARK.
FlightSummary example_summary() {
  FlightSummary s;
  s.file = "R260511.JPI";
  s.aircraft = "N12345";
  s.model = 700;
  s.flight = 101;
  s.start = 1778504700;  // 2026-05-11 13:05:00 UTC
  s.local_date = "2026-05-11";
  s.local_start = "13:05:00";
  s.utc_offset = "+00:00";
  s.start_utc = "2026-05-11T13:05:00Z";
  s.duration = 12;
  s.interval = 6;
  s.rows = 3;
  // Fahrenheit prints "F" in the oat_unit column; a summary left at its default prints "C".
  s.oat_fahrenheit = true;
  s.egt_max = 1355;
  s.egt_max_at = "E4";
  s.cht_max = 371;
  s.cht_max_at = "C3";
  s.dif_max = 28;
  s.oil_min = s.oil_max = 185;
  s.oat_min = s.oat_max = -7;
  // BAT, FF and fuel used are held in tenths: 142 prints as 14.2, 95 as 9.5 and 15 as 1.5.
  s.bat_min = s.bat_max = 142;
  s.ff_max = 95;
  s.fuel_used = 15;
  s.marks = 1;
  s.na_fields = 3;
  return s;
}

TEST(LogLine, WholeLine) {
  FlightSummary summary = example_summary();
  EXPECT_EQ(line_of(summary),
            "R260511.JPI,N12345,700,101,2026-05-11,13:05:00,+00:00,2026-05-11T13:05:00Z,12,6,3,"
            "F,1355,E4,371,C3,28,185,185,-7,-7,14.2,14.2,9.5,1.5,,,1,3,,,,,,,,\r\n");

  // Negative tenths keep their sign; a whole tenths value has no point.
  summary.fuel_used = -5;
  summary.ff_max = 120;
  // Only the slice from BAT_min through fuel_used is checked, followed by the empty RPM_max and
  // MAP_max fields.
  EXPECT_NE(line_of(summary).find(",14.2,14.2,12,-0.5,,,"), std::string::npos);

  // Without rows: duration 0, every figure empty but the counts.
  FlightSummary empty;
  empty.file = "R260511.JPI";
  empty.model = 700;
  empty.flight = 101;
  empty.local_date = "2026-05-11";
  empty.local_start = "13:05:00";
  empty.utc_offset = "+00:00";
  empty.start_utc = "2026-05-11T13:05:00Z";
  empty.interval = 6;
  // The 15 commas after "C" close the empty fields from EGT_max to MAP_max. Marks and na_fields
  // print 0, the last eight columns stay empty, and the unset aircraft is an empty field.
  EXPECT_EQ(line_of(empty),
            "R260511.JPI,,700,101,2026-05-11,13:05:00,+00:00,2026-05-11T13:05:00Z,0,6,0,C," +
                std::string(15, ',') + "0,0,,,,,,,,\r\n");

  // A start without a local time keeps every field: the three local ones are empty.
  empty.local_date.clear();
  empty.local_start.clear();
  empty.utc_offset.clear();
  EXPECT_EQ(line_of(empty), "R260511.JPI,,700,101,,,,2026-05-11T13:05:00Z,0,6,0,C," +
                                std::string(15, ',') + "0,0,,,,,,,,\r\n");
}

TEST(LogLine, TextFieldsQuotedOnlyWhenTheyMustBe) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A field is quoted only when it holds a comma, a double quote, CR or LF, and each inner quote
  // is doubled. Spaces, semicolons, apostrophes and tabs pass through bare, and an empty text adds
  // nothing.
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
    // The "x," prefix shows that append_text_field appends to the string rather than replacing it.
    std::string out = "x,";
    append_text_field(out, c.text);
    EXPECT_EQ(out, std::string("x,") + c.field) << c.text;
  }
}

}  // namespace
}  // namespace datmend
