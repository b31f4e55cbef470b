/*
 * Tests the per-flight figures (peaks and the columns where they occur, ranges, tenths, fuel used,
 * marks and NA counts). Each case plans figures for a model and a column set, and edits a quiet
 * base row once per row. The rows go through add_figures_record at 6-second steps;
 * summarize_flight and append_log_line then build the log line. The seventeen figure fields are
 * cut out of that line and compared as text. The last two tests compare the NA count with what
 * format_data_row prints, and check that rows skipped as repeats still count. A fixture puts the
 * process in UTC0 for every test.
 */
#include "summary/flight_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "columns/column_table.h"
#include "csv/row_format.h"
#include "log/log_line.h"
#include "platform/platform.h"
#include "summary/flight_summary.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

// Model numbers that make plan_figures set up one engine or two. In the twin cases, the second
// engine's slots sit 24 above the first's.
constexpr uint16_t kSingle = 700;
constexpr uint16_t kTwin = 760;

// bit(n) sets one flag bit; bits(first, last) sets an inclusive run of them, so bits(2, 7) is
// 0xFC.
constexpr uint32_t bit(int n) { return uint32_t{1} << n; }
constexpr uint32_t bits(int first, int last) {
  uint32_t mask = 0;
  for (int n = first; n <= last; ++n) mask |= bit(n);
  return mask;
}

// E1-E6, C1-C6, OIL, DIF, OAT, BAT, FF, USD, RPM, MAP, MARK.
constexpr uint32_t kSix =
    bit(0) | bits(2, 7) | bits(11, 16) | bit(20) | bit(25) | bit(26) | bit(27) | bit(30);

// Eight slots per byte, lowest bit first: slot 22 sets bit 6 of byte 2.
void set_na(SampleRecord& sample, int slot) {
  sample.na_bits[slot / 8] |= static_cast<uint8_t>(1 << (slot % 8));
}

// A row in which every slot, dif and mark hold ordinary values: the case's edit then
// changes what it is about.
SampleRecord quiet_row() {
  // Every slot reads 100 and mark 0, so no row is marked, and both engines' dif is 10. This is why
  // untouched fields show 100, and why tenth-scaled fields such as BAT, FF and MAP show 10.
  SampleRecord sample;
  sample.values.fill(100);
  sample.values[MARK_SLOT] = 0;
  sample.dif = {10, 10};
  return sample;
}

using Edit = std::function<void(SampleRecord&)>;

// A row as the conversion gives it to the figures: a row that repeats the previous one adds
// nothing until the figures end, unless it is the flight's first.
void add_row(FlightFigures& figures, const FigurePlan& plan, int64_t time,
             const SampleRecord& sample, bool repeats_previous = false) {
  // records is still 0 before the first add, so a first row flagged as a repeat is taken anyway.
  if (!repeats_previous || figures.records == 0) {
    add_figures_record(figures, plan, time, sample);
  }
}

// The log line of a flight of 6-second rows that starts at 0 and whose last row is at
// `last_row_time`, with `figures`.
std::string line_of(const FigurePlan& plan, FlightFigures& figures, int64_t last_row_time) {
  // Builds only what summarize_flight is given here: the input name, the plan and a 6-second
  // interval. next_row_time is set one interval past the last row, as it would stand after the
  // flight's last row had been read.
  FileFacts facts;
  facts.input_name = "A.DAT";
  facts.figure_plan = plan;
  FlightReader reader;
  reader.header.interval = 6;
  reader.next_row_time = last_row_time + 6;
  FlightSummary summary;
  summarize_flight(facts, reader, figures, &summary);
  std::string line;
  append_log_line(line, summary);
  return line;
}

// The figures of the rows, from EGT_max to na_fields, as the log line shows them.
std::string figures_of(uint16_t model, uint32_t flags, const std::vector<Edit>& rows) {
  // The rows land at 0, 6, 12 and so on, so time - 6 is the last row's time, or -6 when there are
  // no rows.
  FigurePlan plan;
  plan_figures(plan, model, flags);
  FlightFigures figures;
  int64_t time = 0;
  for (const Edit& edit : rows) {
    SampleRecord sample = quiet_row();
    edit(sample);
    add_row(figures, plan, time, sample);
    time += 6;
  }
  const std::string line = line_of(plan, figures, time - 6);
  // The first twelve fields hold no comma here.
  size_t start = 0;
  // After the loop, start sits just past the twelfth comma, at the first character of EGT_max.
  for (int i = 0; i < 12; ++i) start = line.find(',', start) + 1;
  // Seventeen fields from EGT_max on, none of them holding a comma either.
  size_t end = start;
  // Each step moves past the next comma, or past the CR that ends the line. After 17 steps, end -
  // 1 is the separator after na_fields, so the substring holds exactly the seventeen fields.
  for (int i = 0; i < 17; ++i) end = line.find_first_of(",\r", end) + 1;
  return line.substr(start, end - 1 - start);
}

// EGT_max,EGT_max_at,CHT_max,CHT_max_at,DIF_max,OIL_min,OIL_max,OAT_min,OAT_max,BAT_min,
// BAT_max,FF_max,fuel_used,RPM_max,MAP_max,marks,na_fields
struct FiguresCase {
  // Describes the case in failure messages.
  const char* what;
  uint16_t model;
  uint32_t flags;
  // One edit per row, applied to a fresh quiet row.
  std::vector<Edit> rows;
  // The expected seventeen fields, in the order of the comment above.
  const char* figures;
};

class FlightFiguresTest : public ::testing::Test {
 protected:
  // SetUp runs after the members are built, so zone_ already exists when the zone is changed.
  void SetUp() override { testing::set_time_zone("UTC0"); }
  testing::ScopedTimeZone zone_;
};

// In the first case, row 0 has E2 = E3 = 1350, and the earliest row with the leftmost column wins,
// giving E2. Row 1's equal E4 changes nothing. CHT slots start at 8, so slot 10 in row 1 is C3,
// and the equal C6 in row 2 loses. In the twin case, slot 25 is RE2 in row 0, and the later equal
// LE2 loses. The higher slot 34 (RC3) in row 1 moves the CHT peak.
TEST_F(FlightFiguresTest, Peaks) {
  const FiguresCase cases[] = {
      {"first occurrence: earliest row, then leftmost column",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[0] = 1300, s.values[1] = 1350, s.values[2] = 1350; },
        [](SampleRecord& s) { s.values[3] = 1350, s.values[10] = 380; },
        [](SampleRecord& s) { s.values[13] = 380; }},
       "1350,E2,380,C3,10,100,100,100,100,10,10,10,0,100,10,0,0"},
      {"a later, higher value moves the column",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[4] = 1400; },
        [](SampleRecord& s) { s.values[1] = 1401, s.values[4] = 1401; }},
       "1401,E2,100,C1,10,100,100,100,100,10,10,10,0,100,10,0,0"},
      {"an NA field is left out, however high its slot",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[0] = 1500, s.values[5] = 1200, set_na(s, 0); },
        [](SampleRecord& s) {
          // In row 1, slots 0 to 4 and slot 8 are NA. The peaks come from row 0's E6 (1200, since
          // E1 there is NA) and row 1's C2 (300). na_fields is 1 + 6 = 7.
          s.values[8] = 500, s.values[9] = 300, set_na(s, 8);
          for (int slot : {0, 1, 2, 3, 4}) set_na(s, slot);
        }},
       "1200,E6,300,C2,10,100,100,100,100,10,10,10,0,100,10,0,7"},
      {"twin: prefixed names, second engine",
       kTwin,
       kSix,
       {[](SampleRecord& s) { s.values[24 + 1] = 1410, s.values[8 + 2] = 390; },
        [](SampleRecord& s) { s.values[1] = 1410, s.values[24 + 10] = 391; }},
       "1410,RE2,391,RC3,10,100,100,100,100,10,10,10,0,100,10,0,0"},
  };
  for (const FiguresCase& c : cases) {
    EXPECT_EQ(figures_of(c.model, c.flags, c.rows), c.figures) << c.what;
  }
}

// NO_DIF rows are skipped when taking the DIF maximum. When every row holds NO_DIF, the field is
// empty. The maximum is taken across both engines' dif values.
TEST_F(FlightFiguresTest, DifLeavesOutNoCylinderAvailable) {
  const FiguresCase cases[] = {
      {"-32768 between others",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.dif[0] = NO_DIF; }, [](SampleRecord& s) { s.dif[0] = 25; },
        [](SampleRecord& s) { s.dif[0] = NO_DIF; }},
       "100,E1,100,C1,25,100,100,100,100,10,10,10,0,100,10,0,0"},
      {"only -32768: empty",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.dif[0] = NO_DIF; }},
       "100,E1,100,C1,,100,100,100,100,10,10,10,0,100,10,0,0"},
      {"-32767 counts, and the twin's second engine counts",
       kTwin,
       kSix,
       {[](SampleRecord& s) {
         // The first engine has no value. The second engine's -32767, one above NO_DIF, is the
         // maximum.
         s.dif = {NO_DIF, -32767};
       }},
       "100,LE1,100,LC1,-32767,100,100,100,100,10,10,10,0,100,10,0,0"},
      {"the dif value counts even when its E slots are NA",
       kSingle,
       kSix,
       {[](SampleRecord& s) {
         // All six E slots are NA, so EGT_max and its column are empty and na_fields is 6. The dif
         // value is still read.
         for (int slot = 0; slot < 6; ++slot) set_na(s, slot);
         s.dif[0] = 40;
       }},
       ",,100,C1,40,100,100,100,100,10,10,10,0,100,10,0,6"},
  };
  for (const FiguresCase& c : cases) {
    EXPECT_EQ(figures_of(c.model, c.flags, c.rows), c.figures) << c.what;
  }
}

// Slot 15 is OIL, 21 OAT, 20 BAT, 23 FF, 40 RPM and 41 MAP. BAT, FF and MAP print as tenths: -5
// shows as -0.5, and MAP's maximum of -1 shows as -0.1, keeping its sign even though the whole
// part is 0. FF_max is the higher of -15 and -20, which is -1.5.
TEST_F(FlightFiguresTest, RangesAndTenths) {
  const FiguresCase cases[] = {
      {"negative values, tenths with their sign",
       kSingle,
       kSix,
       {[](SampleRecord& s) {
          // Row 0 holds one end of each range, and row 1 below holds the other.
          s.values[21] = -7, s.values[20] = -5, s.values[23] = -15, s.values[40] = -3;
          s.values[15] = 185, s.values[41] = -1;
        },
        [](SampleRecord& s) {
          s.values[21] = 15, s.values[20] = 142, s.values[23] = -20, s.values[40] = -1;
          s.values[15] = 172, s.values[41] = -2;
        }},
       "100,E1,100,C1,10,172,185,-7,15,-0.5,14.2,-1.5,0,-1,-0.1,0,0"},
      {"whole tenths print without a point",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[20] = 140, s.values[23] = 95, s.values[40] = 250; }},
       "100,E1,100,C1,10,100,100,100,100,14,14,9.5,0,100,25,0,0"},
      {"extremes of the slots",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[20] = -32768, s.values[21] = -32768; },
        [](SampleRecord& s) { s.values[20] = 32767, s.values[21] = 32767; }},
       "100,E1,100,C1,10,100,100,-32768,32767,-3276.8,3276.7,10,0,100,10,0,0"},
  };
  for (const FiguresCase& c : cases) {
    EXPECT_EQ(figures_of(c.model, c.flags, c.rows), c.figures) << c.what;
  }
}

// USD is slot 22, and 46 on the second engine. Fuel used is the last available value minus the
// first available value, in tenths. For example, 135 - 100 = 35 shows as 3.5, and the NA first and
// last rows add 2 to na_fields. The result is not clamped, so 105 - 120 shows as -1.5. The twin
// case sums (120 - 100) + (190 - 200) = 10, which shows as 1.
TEST_F(FlightFiguresTest, FuelUsedFromEachUsdColumnsFirstAndLastValue) {
  const FiguresCase cases[] = {
      {"starts NA, ends NA",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[22] = 999, set_na(s, 22); },
        [](SampleRecord& s) { s.values[22] = 100; }, [](SampleRecord& s) { s.values[22] = 120; },
        [](SampleRecord& s) { s.values[22] = 135; },
        [](SampleRecord& s) { s.values[22] = 0, set_na(s, 22); }},
       "100,E1,100,C1,10,100,100,100,100,10,10,10,3.5,100,10,0,2"},
      {"less at the end than at the start",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[22] = 120; }, [](SampleRecord& s) { s.values[22] = 105; }},
       "100,E1,100,C1,10,100,100,100,100,10,10,10,-1.5,100,10,0,0"},
      {"never available: empty",
       kSingle,
       kSix,
       {[](SampleRecord& s) { set_na(s, 22); }},
       "100,E1,100,C1,10,100,100,100,100,10,10,10,,100,10,0,1"},
      {"twin: both engines summed, one never available",
       kTwin,
       kSix,
       {[](SampleRecord& s) { s.values[22] = 100, s.values[46] = 200; },
        [](SampleRecord& s) { s.values[22] = 120, s.values[46] = 190; }},
       "100,LE1,100,LC1,10,100,100,100,100,10,10,10,1,100,10,0,0"},
      {"twin: an engine whose USD is never available",
       kTwin,
       kSix,
       {[](SampleRecord& s) { s.values[22] = 100, set_na(s, 46); },
        [](SampleRecord& s) { s.values[22] = 125, set_na(s, 46); }},
       "100,LE1,100,LC1,10,100,100,100,100,10,10,10,2.5,100,10,0,2"},
      {"one row: nothing used",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.values[22] = 50; }},
       "100,E1,100,C1,10,100,100,100,100,10,10,10,0,100,10,0,0"},
  };
  for (const FiguresCase& c : cases) {
    EXPECT_EQ(figures_of(c.model, c.flags, c.rows), c.figures) << c.what;
  }
}

// With no columns, or with no rows, every figure is empty except marks and na_fields, which are 0.
// Bit 11 alone plans only E1.
TEST_F(FlightFiguresTest, AbsentColumnsGiveEmptyFigures) {
  const FiguresCase cases[] = {
      {"no column at all", kSingle, 0, {[](SampleRecord&) {}}, ",,,,,,,,,,,,,,,0,0"},
      {"without rows", kSingle, kSix, {}, ",,,,,,,,,,,,,,,0,0"},
      {"E1 alone: no DIF, which needs E1 and E2",
       kSingle,
       bit(11),
       {[](SampleRecord& s) { s.values[0] = 1234; }},
       "1234,E1,,,,,,,,,,,,,,0,0"},
      {"every value NA",
       kSingle,
       kSix,
       {[](SampleRecord& s) { s.na_bits.fill(0xFF); }},
       ",,,,10,,,,,,,,,,,0,20"},
  };
  for (const FiguresCase& c : cases) {
    EXPECT_EQ(figures_of(c.model, c.flags, c.rows), c.figures) << c.what;
  }
}

TEST_F(FlightFiguresTest, MarksAndNaFieldsCountWhatTheRowsPrint) {
  // The twin with E7 to E9 and C7 to C9: their second pass has no slot and is always "NA";
  // slot 24 is both LE7 and RE1, so an NA there shows twice.
  const uint32_t flags = bits(2, 10) | bits(11, 19) | bit(0);
  // marks is 2 even though the marks add up to 1: it counts rows whose mark is not 0.
  const std::vector<Edit> rows = {
      [](SampleRecord& s) { s.values[MARK_SLOT] = 2; },
      [](SampleRecord& s) { set_na(s, 24); },
      [](SampleRecord& s) { s.values[MARK_SLOT] = -1, set_na(s, 20), set_na(s, 16); },
  };
  // BAT is NA in the last row; the mark field reads the slot whatever its NA bit.
  EXPECT_EQ(figures_of(kTwin, flags, rows), "100,LE1,100,LC1,10,,,,,10,10,,,,,2,21");

  // The same count as the data rows' "NA" fields, row by row.
  RowPlan row_plan;
  // The same model and flags plan both the data row and the figures, so both see the same columns.
  plan_data_row(row_plan, kTwin, flags);
  FigurePlan plan;
  plan_figures(plan, kTwin, flags);
  FlightFigures figures;
  size_t printed = 0;
  int64_t time = 0;
  RowMemo memo;
  for (const Edit& edit : rows) {
    SampleRecord sample = quiet_row();
    edit(sample);
    add_row(figures, plan, time, sample);
    // The rows here are 2 seconds apart, and finish_figures is given the last row time and
    // interval 2.
    time += 2;
    char row[MAX_ROW_BYTES];
    // format_data_row returns the number of bytes written, which bounds the string.
    const std::string text(row, format_data_row(row_plan, memo, TimeOfDay{}, sample, row));
    // The search resumes one byte after each match, so each quoted "NA" field is counted once.
    for (size_t at = text.find("\"NA\""); at != std::string::npos;
         at = text.find("\"NA\"", at + 1)) {
      ++printed;
    }
  }
  finish_figures(figures, time - 2, 2);
  // The figures must count exactly the NA fields that the data rows print, twin duplicates
  // included.
  EXPECT_EQ(figures.na_fields, printed);
  EXPECT_EQ(figures.rows, 3u);
  EXPECT_EQ(figures.marks, 2u);
}

TEST_F(FlightFiguresTest, RepeatRowsCountLikeTheRowTheyRepeat) {
  // Rows that repeat the previous one, taken with and without the hint: the same figures.
  // A first row marked as a repeat has nothing before it and is taken whole.
  const uint32_t flags = kSix;
  // Row 1 has mark 1, USD 130 and C2 (slot 9) NA. Row 2 has E2 1500 and USD 140.
  std::vector<SampleRecord> rows(3, quiet_row());
  rows[0].values[0] = 1400;
  rows[1].values[MARK_SLOT] = 1, rows[1].values[22] = 130, set_na(rows[1], 9);
  rows[2].values[1] = 1500, rows[2].values[22] = 140;
  // The hinted run adds indices 0, 2 and 5 and skips the other four as repeats. The plain run adds
  // all seven.
  const bool repeats[] = {true, true, false, true, true, false, true};
  const int row_of[] = {0, 0, 1, 1, 1, 2, 2};
  FigurePlan plan;
  plan_figures(plan, kSingle, flags);
  FlightFigures hinted;
  FlightFigures plain;
  for (size_t i = 0; i < std::size(repeats); ++i) {
    const SampleRecord& sample = rows[static_cast<size_t>(row_of[i])];
    add_row(hinted, plan, static_cast<int64_t>(6 * i), sample, repeats[i]);
    add_row(plain, plan, static_cast<int64_t>(6 * i), sample, false);
  }
  // Last row time: 6 * 6 = 36.
  const int64_t last = static_cast<int64_t>(6 * (std::size(repeats) - 1));
  const std::string hinted_line = line_of(plan, hinted, last);
  const std::string plain_line = line_of(plan, plain, last);
  // The repeats skipped in the hinted run must still count once the figures end.
  EXPECT_EQ(hinted_line, plain_line);
  // The plain line must show seven rows, and E2's 1500 from row 2.
  EXPECT_NE(plain_line.find(",36,6,7,C,1500,E2,100,C1,10,"), std::string::npos) << plain_line;
  // MAP_max 10, then marks 3 and na_fields 3: the three copies of row 1 each count.
  EXPECT_NE(plain_line.find(",10,3,3,"), std::string::npos) << plain_line;
}

}  // namespace
}  // namespace datmend
