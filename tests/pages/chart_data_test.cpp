#include "pages/chart_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "columns/column_table.h"
#include "columns/value_field.h"
#include "support/page_json.h"

namespace datmend {
namespace {

// E1 (slot 0), a tenths column (slot 5), the first engine's DIF and a column whose slot the
// instrument lacks.
RowPlan test_plan() {
  RowPlan plan;
  plan.fields[0] = {0, false};
  plan.fields[1] = {5, true};
  plan.fields[2] = {DIF_SOURCE, false};
  plan.fields[3] = {ABSENT_SOURCE, false};
  plan.count = 4;
  return plan;
}

void set_na(SampleRecord& sample, int slot, bool na) {
  const uint8_t bit = static_cast<uint8_t>(1 << (slot % 8));
  sample.na_bits[slot / 8] =
      na ? (sample.na_bits[slot / 8] | bit) : (sample.na_bits[slot / 8] & ~bit);
}

std::string chart_json(const ChartData& chart, int64_t first = 0, uint16_t interval = 6) {
  std::string out;
  append_chart_json(out, chart, first, interval);
  return out;
}

TEST(ChartData, RowsAsTheCsvPrintsThem) {
  ChartData chart;
  begin_chart(chart, test_plan());
  SampleRecord sample;
  sample.values[0] = 1320;
  sample.values[5] = 142;
  sample.dif[0] = 41;
  add_chart_row(chart, sample);
  set_na(sample, 0, true);
  sample.values[5] = -15;
  sample.dif[0] = -32768;  // no cylinder available: a missing value, never the number
  sample.values[MARK_SLOT] = 2;
  add_chart_row(chart, sample);
  set_na(sample, 0, false);
  sample.values[0] = 7;
  sample.values[5] = 120;
  sample.values[MARK_SLOT] = 0;
  add_chart_row(chart, sample);
  EXPECT_EQ(chart_json(chart),
            "\"time\":[0,6,12],\"values\":[[1320,null,7],[14.2,-1.5,12],[41,null,null],"
            "[null,null,null]],\"marks\":[1]");
  const std::string rest = chart_json(chart).substr(15);
  EXPECT_EQ(chart_json(chart, 2, 512), "\"time\":[2,514,1026]" + rest);

  // A new flight starts empty, with the memory kept.
  begin_chart(chart, test_plan());
  EXPECT_EQ(chart_json(chart), "\"time\":[],\"values\":[[],[],[],[]],\"marks\":[]");

  // A flight without rows that is the first of its chart has no memory at all: its columns
  // are empty arrays, with no arithmetic on the storage it lacks.
  ChartData fresh;
  begin_chart(fresh, test_plan());
  EXPECT_EQ(chart_json(fresh), "\"time\":[],\"values\":[[],[],[],[]],\"marks\":[]");

  // Rows of a file whose instrument names no column still have their times.
  ChartData no_columns;
  begin_chart(no_columns, RowPlan{});
  add_chart_row(no_columns, sample);
  add_chart_row(no_columns, sample, true);
  add_chart_row(no_columns, sample);
  EXPECT_EQ(chart_json(no_columns), "\"time\":[0,6,12],\"values\":[],\"marks\":[]");
}

// ---- Thinning, checked against the steps worked out from all rows at once.

struct Row {
  std::optional<int16_t> e1;  // empty: "NA"
  int16_t tenths = 0;
  int16_t dif = 0;
  bool marked = false;
};

// A wandering flight with gaps, plateaus and marks, the same on every run.
std::vector<Row> wandering_rows(size_t count) {
  std::vector<Row> rows(count);
  uint32_t state = 12345;
  int value = 1300;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    const uint32_t r = state >> 8;
    value += static_cast<int>(r % 21) - 10;
    if (value < 900 || value > 1700) value = 1300;
    if (r % 97 != 0) rows[i].e1 = static_cast<int16_t>(value);
    rows[i].tenths = static_cast<int16_t>(static_cast<int>(r % 400) - 100);
    rows[i].dif = (r % 1009 == 0) ? int16_t{-32768} : static_cast<int16_t>(r % 90);
    rows[i].marked = r % 5003 == 0;
  }
  // A stretch with no value at all, and one that never changes.
  for (size_t i = 30000; i < 30500 && i < count; ++i) rows[i].e1.reset();
  for (size_t i = 40000; i < 41000 && i < count; ++i) rows[i].e1 = 1111;
  return rows;
}

void set_row(SampleRecord& sample, const Row& row) {
  set_na(sample, 0, !row.e1);
  sample.values[0] = row.e1.value_or(0);
  sample.values[5] = row.tenths;
  sample.dif[0] = row.dif;
  sample.values[MARK_SLOT] = row.marked ? 1 : 0;
}

void add_rows(ChartData& chart, const std::vector<Row>& rows) {
  SampleRecord sample;
  for (const Row& row : rows) {
    set_row(sample, row);
    add_chart_row(chart, sample);
  }
}

std::string value_text(std::optional<int16_t> value, bool tenths) {
  if (!value) return "null";
  char field[16];
  const char* end = put_value(field, *value, tenths);
  const char* start = field + 1;
  return std::string(start, end);
}

// The points of steps of `step_rows` rows: each step's first value, then its lowest and
// highest in the order they first occur; a last step of two rows gives its two values.
struct Points {
  std::vector<std::string> time;
  std::vector<std::vector<std::string>> values = std::vector<std::vector<std::string>>(4);
  std::vector<std::string> marks;
};

Points expected_points(const std::vector<Row>& rows, uint64_t step_rows, uint16_t interval) {
  Points points;
  for (uint64_t first = 0; first < rows.size(); first += step_rows) {
    const uint64_t n = std::min<uint64_t>(step_rows, rows.size() - first);
    const std::vector<uint64_t> at = n >= 3   ? std::vector<uint64_t>{0, n / 3, 2 * n / 3}
                                     : n == 2 ? std::vector<uint64_t>{0, 1}
                                              : std::vector<uint64_t>{0};
    bool marked = false;
    for (uint64_t i = first; i < first + n; ++i) marked |= rows[i].marked;
    if (marked) points.marks.push_back(std::to_string(points.time.size()));
    for (uint64_t offset : at) points.time.push_back(std::to_string((first + offset) * interval));
    // Per column: the value of each row of the step.
    for (int column = 0; column < 4; ++column) {
      std::vector<std::optional<int16_t>> values;
      for (uint64_t i = first; i < first + n; ++i) {
        const Row& row = rows[i];
        values.push_back(column == 0   ? row.e1
                         : column == 1 ? std::optional<int16_t>(row.tenths)
                         : column == 2
                             ? (row.dif == -32768 ? std::nullopt : std::optional<int16_t>(row.dif))
                             : std::nullopt);
      }
      const bool tenths = column == 1;
      std::vector<std::string>& out = points.values[column];
      out.push_back(value_text(values[0], tenths));
      if (n == 2) out.push_back(value_text(values[1], tenths));
      if (n < 3) continue;
      std::optional<size_t> low, high;
      for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        if (!low || *values[i] < *values[*low]) low = i;
        if (!high || *values[i] > *values[*high]) high = i;
      }
      if (!low) {
        out.insert(out.end(), {"null", "null"});
      } else if (*low <= *high) {
        out.insert(out.end(),
                   {value_text(values[*low], tenths), value_text(values[*high], tenths)});
      } else {
        out.insert(out.end(),
                   {value_text(values[*high], tenths), value_text(values[*low], tenths)});
      }
    }
  }
  return points;
}

Points parse_points(std::string_view json) {
  Points points;
  points.time = testing::json_array(json, "time");
  points.values = testing::json_arrays(json, "values");
  points.marks = testing::json_array(json, "marks");
  return points;
}

TEST(ChartData, EveryRowIsKeptUpToTheLimit) {
  ChartData chart;
  begin_chart(chart, test_plan());
  const std::vector<Row> rows = wandering_rows(MAX_EXACT_ROWS);
  add_rows(chart, rows);
  const std::string json = chart_json(chart);
  EXPECT_EQ(json.find("thinned"), std::string::npos);
  EXPECT_FALSE(chart.thinned);
  // Steps of one row are the rows themselves.
  const Points expected = expected_points(rows, 1, 6);
  const Points got = parse_points(json);
  EXPECT_EQ(got.time, expected.time);
  EXPECT_EQ(got.values, expected.values);
  EXPECT_EQ(got.marks, expected.marks);
}

TEST(ChartData, LongerFlightsAreThinnedWithinBoundedMemory) {
  // Just past the limit, after one merge of the steps, after several, and with a last
  // step of one and of two rows.
  for (const size_t count :
       {size_t{MAX_EXACT_ROWS} + 1, size_t{250003}, size_t{1066625}, size_t{1066626}}) {
    ChartData chart;
    begin_chart(chart, test_plan());
    const std::vector<Row> rows = wandering_rows(count);
    add_rows(chart, rows);
    const std::string json = chart_json(chart, 0, 2);
    ASSERT_TRUE(chart.thinned) << count;
    EXPECT_EQ(json.substr(json.size() - 15), ",\"thinned\":true") << count;
    EXPECT_TRUE(chart.values.empty() && chart.not_available.empty()) << count;
    EXPECT_LE(chart.extents.size(), size_t{MAX_STEPS} * 4) << count;
    EXPECT_LE(chart.steps, MAX_STEPS) << count;

    const Points expected = expected_points(rows, chart.step_rows, 2);
    const Points got = parse_points(json);
    EXPECT_LT(got.time.size(), size_t{MAX_EXACT_ROWS}) << count;
    EXPECT_EQ(got.time, expected.time) << count << " rows, steps of " << chart.step_rows;
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(got.values[column], expected.values[column]) << count << " column " << column;
    }
    EXPECT_EQ(got.marks, expected.marks) << count;
  }
}

// Rows followed by repeat rows, as a data file's repeat counts give them: told as repeats
// or not, the chart holds the same rows.
TEST(ChartData, RepeatRowsReadAsTheRowsTheyRepeat) {
  struct Case {
    RowPlan plan;
    size_t records;
  };
  RowPlan three_fields = test_plan();
  three_fields.count = 3;
  // Short and long flights, thinned or not, one chart reused with plans of different widths.
  const Case cases[] = {{test_plan(), 5000},
                        {three_fields, 20000},
                        {test_plan(), 45000},
                        {three_fields, 3000},
                        {test_plan(), 1}};
  ChartData told;
  for (const Case& c : cases) {
    const std::vector<Row> records = wandering_rows(c.records);
    begin_chart(told, c.plan);
    ChartData plain;
    begin_chart(plain, c.plan);
    SampleRecord sample;
    uint32_t state = 777;
    for (size_t i = 0; i < records.size(); ++i) {
      set_row(sample, records[i]);
      // The first row may come flagged: it repeats nothing of this flight.
      add_chart_row(told, sample, i == 0);
      add_chart_row(plain, sample);
      state = state * 1103515245u + 12345u;
      const uint32_t r = state >> 8;
      // Mostly 0 to 3 repeats, now and then runs longer than one kept run.
      const uint32_t repeats = r % 50 == 0 ? 60 + r % 200 : r % 4;
      for (uint32_t k = 0; k < repeats; ++k) {
        add_chart_row(told, sample, true);
        add_chart_row(plain, sample);
      }
    }
    ASSERT_EQ(told.rows, plain.rows) << c.records;
    EXPECT_EQ(told.thinned, plain.rows > MAX_EXACT_ROWS) << c.records;
    EXPECT_EQ(chart_json(told, 4, 2), chart_json(plain, 4, 2)) << c.records;
  }
}

}  // namespace
}  // namespace datmend
