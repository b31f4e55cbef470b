/*
 * Checks the per-flight findings against flights built from a steady cruise row. Each case gives a
 * flight shape, slot overrides applied row by row, and the expected figures and findings text. run
 * turns a case into rows through cruise_row and rows_of and hands them to the findings runner.
 * expect_cases compares the row count, figures and findings, tagging each failure with the case's
 * description.
 */
#include "summary/flight_findings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "columns/column_names.h"
#include "support/built_flight.h"
#include "support/data_builder_rows.h"
#include "support/run_findings.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

using testdata::RowValues;

constexpr uint16_t kSingle = 700;
constexpr uint16_t kTwin = 760;

constexpr uint32_t bit(int n) { return uint32_t{1} << n; }
// Sets bits first through last inclusive, so bits(2, 7) is 0xFC.
constexpr uint32_t bits(int first, int last) {
  uint32_t mask = 0;
  for (int n = first; n <= last; ++n) mask |= bit(n);
  return mask;
}

// E1-E6, C1-C6, OIL, FF and USD, RPM, MAP (and so DIF and HP).
constexpr uint32_t kSix = bits(2, 7) | bits(11, 16) | bit(20) | bit(26) | bit(27) | bit(30);
// With T1, CDT and IAT.
constexpr uint32_t kProbes = kSix | bit(21) | bit(23) | bit(24);

// Slots of the first engine; the second engine's lie 24 above.
constexpr int E1 = 0, E2 = 1, E5 = 4, T1 = 6, C1 = 8, C2 = 9, C3 = 10, C4 = 11, C5 = 12, C6 = 13,
              OIL = 15, CDT = 18, IAT = 19, FF = 23, MAP = 40, RPM = 41;
// Added to a first-engine slot to reach the same reading on the second engine.
constexpr int SECOND = 24;
// Marks a Set that makes its slot NA instead of writing a value.
constexpr int NA = INT_MIN;

// An engine in cruise: every value the flags may select set to an ordinary value.
RowValues cruise_row(uint16_t model, int cht = 350) {
  RowValues row = testdata::start_values(model);
  // A twin fills EGT, CHT, T1, oil and fuel flow on both engines. CDT and IAT are written for the
  // first engine only, and RPM and MAP once.
  for (int engine = 0; engine < (model == kTwin ? 2 : 1); ++engine) {
    const int base = SECOND * engine;
    // Every EGT is 1350 and every CHT is `cht`, so an untouched flight has zero spread and crosses
    // no limit.
    for (int e = E1; e <= E1 + 5; ++e) row.set(base + e, 1350);
    for (int c = C1; c <= C6; ++c) row.set(base + c, cht);
    row.set(base + T1, 1450).set(base + OIL, 190).set(base + FF, 120);
    if (engine == 0) row.set(CDT, 150).set(IAT, 90);
  }
  return row.set(RPM, 2400).set(MAP, 245);
}

// Rows first to last (counted from 0) of a flight take `value` in `slot`, or "NA".
struct Set {
  int first;
  int last;
  int slot;
  int value;
};

// Copies base into every row, then applies the sets in order, so a later Set wins where two
// overlap: {from(2, C1, 300), {10, 10, C1, NA}} leaves row 10 NA. Rows at or past count are
// skipped, which lets from() end at INT_MAX.
std::vector<RowValues> rows_of(const RowValues& base, int count, const std::vector<Set>& sets) {
  std::vector<RowValues> rows(static_cast<size_t>(count), base);
  for (const Set& set : sets) {
    for (int r = set.first; r <= set.last && r < count; ++r) {
      RowValues& row = rows[static_cast<size_t>(r)];
      if (set.value == NA) {
        row.na(set.slot);
      } else {
        row.set(set.slot, set.value);
      }
    }
  }
  return rows;
}

// From `first` to the flight's end.
Set from(int first, int slot, int value) { return {first, INT_MAX, slot, value}; }

// The flight of a case: its rows begin as cruise_row(model, cht).
struct Shape {
  uint16_t model;
  uint32_t flags;
  uint16_t interval;
  int cht;
  int rows;
};

struct FlightCase {
  const char* what;
  Shape shape;
  std::vector<Set> sets;
  const char* figures;
  const char* findings;
};

// SetUp fixes the zone to UTC0 so no result depends on the machine's zone.
class FlightFindingsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::set_time_zone("UTC0"); }

  // The interval is the seconds between rows, and it scales every time figure.
  static std::unique_ptr<testing::FindingsRun> run(const FlightCase& c) {
    testing::FlightOfRows flight;
    flight.model = c.shape.model;
    flight.flags = c.shape.flags;
    flight.interval = c.shape.interval;
    flight.rows = rows_of(cruise_row(c.shape.model, c.shape.cht), c.shape.rows, c.sets);
    return testing::run_findings(flight);
  }

  static void expect_cases(const std::vector<FlightCase>& cases) {
    for (const FlightCase& c : cases) {
      const auto result = run(c);
      EXPECT_EQ(result->rows, static_cast<uint32_t>(c.shape.rows)) << c.what;
      EXPECT_EQ(testing::figures_text(*result), c.figures) << c.what;
      EXPECT_EQ(testing::findings_text(*result), c.findings) << c.what;
    }
  }

 private:
  testing::ScopedTimeZone zone_;
};

// Spread is the largest gap between one engine's CHTs within a single row. Time over is the number
// of rows at or past a limit times the interval. With C4 at 400 on rows 4-6 and C1 at 401 on row 5
// there are three distinct rows, 3 × 6 = 18 s, and row 5 gives a spread of 401 - 350 = 51. Oil
// counts from 245. The twin case gives 60, not 410 - 300 = 110, because each engine is taken
// apart.
TEST_F(FlightFindingsTest, SpreadAndTimeAtLimits) {
  expect_cases({
      {"a quiet flight",
       {kSingle, kSix, 6, 350, 12},
       {},
       "spread=0 cht_over=0 oil_over=0 cool=0@C1 sweeps=0 gami= probes=",
       ""},
      {"the spread is the largest of the rows",
       {kSingle, kSix, 6, 350, 6},
       {{2, 2, C2, 380}, {2, 2, C5, 340}, {4, 4, C6, 370}},
       "spread=40 cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=",
       ""},
      {"one CHT value per row gives no spread",
       {kSingle, kSix, 6, 350, 6},
       {{0, 5, C2, NA}, {0, 5, C3, NA}, {0, 5, C4, NA}, {0, 5, C5, NA}, {0, 5, C6, NA}},
       "spread= cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=",
       ""},
      {"rows at or above 400 count once; one episode per column",
       {kSingle, kSix, 6, 350, 8},
       {{4, 6, C4, 400}, {5, 5, C1, 401}},
       "spread=51 cht_over=18 oil_over=0 cool= sweeps=0 gami= probes=",
       "CHT C4 4-6 400@4 alert; CHT C1 5-5 401@5 alert"},
      {"399 is under the CHT limit, oil at 245 is at its own",
       {kSingle, kSix, 6, 350, 7},
       {{3, 3, C2, 399}, {2, 3, OIL, 245}, {5, 5, OIL, 250}},
       "spread=49 cht_over=0 oil_over=18 cool= sweeps=0 gami= probes=",
       "OIL OIL 2-3 245@2 alert; OIL OIL 5-5 250@5 alert"},
      {"repeat rows count like rows, at 7 seconds",
       {kSingle, kSix, 7, 350, 10},
       {{2, 7, C1, 405}, {3, 8, OIL, 250}},
       "spread=55 cht_over=42 oil_over=42 cool=0@C1 sweeps=0 gami= probes=",
       "CHT C1 2-7 405@2 alert; OIL OIL 3-8 250@3 alert"},
      {"an episode that lasts to the flight's end",
       {kSingle, kSix, 6, 350, 5},
       {from(3, C6, 430)},
       "spread=80 cht_over=12 oil_over=0 cool= sweeps=0 gami= probes=",
       "CHT C6 3-4 430@3 alert"},
      {"no CHT and no oil column: their figures are empty",
       {kSingle, bits(11, 16) | bit(26) | bit(27), 6, 350, 12},
       {},
       "spread= cht_over= oil_over= cool= sweeps=0 gami= probes=",
       ""},
      {"twin: the spread of each engine apart, one engine over the limit",
       {kTwin, kSix, 6, 300, 5},
       {{0, 4, SECOND + C1, 350},
        {0, 4, SECOND + C2, 350},
        {0, 4, SECOND + C3, 350},
        {0, 4, SECOND + C4, 350},
        {0, 4, SECOND + C5, 350},
        {0, 4, SECOND + C6, 350},
        {2, 3, SECOND + C3, 410}},
       "spread=60 cht_over=12 oil_over=0 cool= sweeps=0 gami= probes=",
       "CHT RC3 2-3 410@2 alert"},
  });
}

// Cooling is the largest CHT fall over a window of 10 intervals at 6 s rows, 30 at 2 s rows and 9
// at 7 s rows, expressed in F/min. For example, 350 to 280 over 63 s is 70 × 60 / 63 = 66.7. A
// rate of 60 or more is a finding. Windows in a row at or over the limit form one episode: 420 to
// 330 gives rows 10-14 at 90@12.
TEST_F(FlightFindingsTest, Cooling) {
  // A window whose end row is NA is skipped. With row 10 NA, only the window ending at row 11
  // counts, falling from 350 to 301, which is 49. Ties go to the earliest row, then the leftmost
  // column.
  expect_cases({
      {"10 rows at 6 seconds: no window of 10 rows yet",
       {kSingle, kSix, 6, 350, 10},
       {from(5, C1, 300)},
       "spread=50 cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=",
       ""},
      {"11 rows: one window",
       {kSingle, kSix, 6, 350, 11},
       {from(5, C1, 300)},
       "spread=50 cht_over=0 oil_over=0 cool=50@C1 sweeps=0 gami= probes=",
       ""},
      {"an NA at a window's end leaves that window out",
       {kSingle, kSix, 6, 350, 12},
       {from(2, C1, 300), {10, 10, C1, NA}, {11, 11, C1, 301}},
       "spread=50 cht_over=0 oil_over=0 cool=49@C1 sweeps=0 gami= probes=C1",
       "NA C1 10-10 300 alert"},
      {"an NA inside a window changes nothing; 60 F/min is at the limit",
       {kSingle, kSix, 6, 350, 11},
       {{5, 5, C1, NA}, from(6, C1, 290)},
       "spread=60 cht_over=0 oil_over=0 cool=60@C1 sweeps=0 gami= probes=C1",
       "NA C1 5-5 350 alert; cooling C1 10-10 60@10 alert"},
      {"2-second rows: windows of 30 rows",
       {kSingle, kSix, 2, 350, 31},
       {from(15, C3, 305)},
       "spread=45 cht_over=0 oil_over=0 cool=45@C3 sweeps=0 gami= probes=",
       ""},
      {"7-second rows: windows of 9 rows, 63 seconds, one decimal",
       {kSingle, kSix, 7, 350, 10},
       {from(4, C2, 280)},
       "spread=70 cht_over=0 oil_over=0 cool=66.7@C2 sweeps=0 gami= probes=",
       "cooling C2 9-9 66.7@9 alert"},
      {"7-second rows: a fall of 63 F is 60.0 F/min",
       {kSingle, kSix, 7, 350, 10},
       {from(4, C2, 287)},
       "spread=63 cht_over=0 oil_over=0 cool=60@C2 sweeps=0 gami= probes=",
       "cooling C2 9-9 60@9 alert"},
      {"7-second rows: a fall of 62 F is 59.0 F/min, under the limit",
       {kSingle, kSix, 7, 350, 10},
       {from(4, C2, 288)},
       "spread=62 cht_over=0 oil_over=0 cool=59@C2 sweeps=0 gami= probes=",
       ""},
      {"a flight that only warms: the fastest fall is negative",
       {kSingle, kSix, 6, 350, 11},
       {from(3, C1, 355), from(3, C2, 360), from(3, C3, 365), from(3, C4, 370), from(3, C5, 375),
        from(3, C6, 380)},
       "spread=25 cht_over=0 oil_over=0 cool=-5@C1 sweeps=0 gami= probes=",
       ""},
      {"equal rates: the earliest row, then the leftmost column",
       {kSingle, kSix, 6, 350, 13},
       {from(2, C4, 300), from(1, C2, 300), from(3, C5, 300)},
       "spread=50 cht_over=0 oil_over=0 cool=50@C2 sweeps=0 gami= probes=",
       ""},
      {"consecutive windows at the limit are one episode, with its highest rate",
       {kSingle, kSix, 6, 350, 20},
       {{0, 1, C4, 400}, {2, 2, C4, 420}, {3, 4, C4, 400}, from(5, C4, 330)},
       "spread=70 cht_over=30 oil_over=0 cool=90@C4 sweeps=0 gami= probes=",
       "CHT C4 0-4 420@2 alert; cooling C4 10-14 90@12 alert"},
      {"the windows of repeat rows",
       {kSingle, kSix, 6, 350, 25},
       {{0, 4, C1, 380}, from(5, C1, 310)},
       "spread=40 cht_over=0 oil_over=0 cool=70@C1 sweeps=0 gami= probes=",
       "cooling C1 10-14 70@10 alert"},
  });
}

// The jump case sets the limits: a change of 501 is a jump for E2 and T1, and 151 for C2, OIL and
// IAT, while 500 and 150 give nothing. Findings come in row order and probes in CSV column order.
// In the first case rows 8 to 9 rise 540, yet only the NA is expected.
TEST_F(FlightFindingsTest, Probes) {
  expect_cases({
      {"NA after a value, back later: listed once, with the rows of its NA",
       {kSingle, kProbes, 6, 350, 10},
       {{5, 7, E5, NA}, {8, 8, E5, 1360}, from(9, E5, 1900)},
       "spread=0 cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=E5",
       "NA E5 5-7 1350 alert"},
      {"NA from the first row is no fault",
       {kSingle, kProbes, 6, 350, 10},
       {{0, 9, E5, NA}},
       "spread=0 cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=",
       ""},
      {"jumps of more than the limit, not of the limit itself",
       {kSingle, kProbes, 6, 350, 10},
       {from(1, E1, 1850), from(2, E2, 849), from(3, C1, 200), from(4, C2, 199), from(5, OIL, 39),
        from(6, CDT, 0), from(7, IAT, 241), from(8, T1, 1951)},
       "spread=151 cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=E2 C2 T1 OIL IAT",
       "jump E2 1-2 -501 alert; jump C2 3-4 -151 alert; jump OIL 4-5 -151 alert; "
       "jump IAT 6-7 151 alert; jump T1 7-8 501 alert"},
      {"a change across an NA row is no jump",
       {kSingle, kProbes, 6, 350, 5},
       {{2, 2, E1, NA}, from(3, E1, 1900)},
       "spread=0 cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=E1",
       "NA E1 2-2 1350 alert"},
      {"twin: prefixed names, in CSV order",
       {kTwin, kProbes, 6, 350, 6},
       {from(2, SECOND + E2, 1950), {3, 3, C1, NA}, from(4, C1, 351)},
       "spread=1 cht_over=0 oil_over=0 cool= sweeps=0 gami= probes=LC1 RE2",
       "jump RE2 1-2 600 alert; NA LC1 3-3 350 alert"},
  });
}

// There are 150 separate one-row CHT episodes on even rows. The list keeps the first MAX_FINDINGS
// of them, through row 198, and counts 50 as left out, while cht_over_s still counts all 150 rows
// at 6 s.
TEST_F(FlightFindingsTest, ListIsBounded) {
  std::vector<Set> sets;
  for (int r = 0; r < 300; r += 2) sets.push_back({r, r, C1, 400});
  const auto result = run({"", {kSingle, kSix, 6, 350, 300}, sets, "", ""});
  const FlightFindings& findings = result->findings;
  ASSERT_EQ(findings.findings.size(), MAX_FINDINGS);
  EXPECT_EQ(findings.findings_left_out, 50u);
  EXPECT_EQ(findings.findings.front().first_row, 0u);
  EXPECT_EQ(findings.findings.back().first_row, 198u);
  EXPECT_EQ(findings.figures.cht_over_s, 150 * 6);
}

// For both models each findings column name must equal the CSV header at its index.
TEST_F(FlightFindingsTest, ColumnsAreTheCsvColumns) {
  for (const uint16_t model : {kSingle, kTwin}) {
    FindingsPlan plan;
    plan_findings(plan, model, kProbes | bit(0));
    const std::vector<std::string> names = column_names(model, kProbes | bit(0));
    // The names end with "MARK", which is no data column.
    ASSERT_EQ(plan.column_count + 1u, names.size()) << model;
    for (uint8_t i = 0; i < plan.column_count; ++i) {
      EXPECT_EQ(findings_column_name(plan, i), names[i]) << model;
    }
  }
}

// cooling_rate returns tenths of F/min and rounds halves away from zero. For example, 1 F over 400
// s is 600 / 400 = 1.5 tenths, which gives 2, or -2 for a rise. 1 F over 512 s is about 1.17,
// which gives 1.
TEST(CoolingRateTest, RoundsHalfAwayFromZero) {
  const struct {
    int32_t drop;
    int32_t seconds;
    int32_t tenths;
  } cases[] = {
      {70, 63, 667}, {-70, 63, -667}, {50, 60, 500}, {1, 400, 2},
      {-1, 400, -2}, {1, 512, 1},     {0, 60, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cooling_rate(c.drop, c.seconds), c.tenths) << c.drop << " over " << c.seconds;
  }
}

}  // namespace
}  // namespace datmend
