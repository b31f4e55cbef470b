// The data rows of one flight as the chart page draws them: per column the values that the
// CSV file prints, null for "NA" and for a DIF without any cylinder (-32768 in the CSV), and
// the rows marked "S".
//
// Every row is kept, compactly (a 16-bit value per field and the row's NA marks), up to
// MAX_EXACT_ROWS rows, column by column, so that each column's text is made in one sweep. A longer
// flight is thinned for drawing: its rows fall into steps of equal length, and each step keeps per
// column its first value and its lowest and highest values (in the order they came) and whether a
// row of it is marked. When MAX_STEPS steps are in use, neighbours are merged in pairs and the step
// length doubles, so memory never grows with the flight's length.
#ifndef DATMEND_PAGES_CHART_DATA_H_
#define DATMEND_PAGES_CHART_DATA_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "columns/row_plan.h"
#include "flight/sample_record.h"

namespace datmend {

inline constexpr uint32_t MAX_EXACT_ROWS = 100000;
inline constexpr uint8_t MAX_RUN_ROWS = 64;
// Each step gives at most three points, so a thinned flight draws fewer than
// MAX_EXACT_ROWS points. Even, so that full steps merge in pairs.
inline constexpr uint32_t MAX_STEPS = 33332;

// One column over one step.
struct StepExtent {
  int16_t first = 0;
  int16_t low = 0;
  int16_t high = 0;
  uint8_t flags = 0;  // STEP_* below
};
inline constexpr uint8_t STEP_FIRST_NA = 1;   // the step's first value is "NA"
inline constexpr uint8_t STEP_HAS_VALUE = 2;  // low and high hold a value
inline constexpr uint8_t STEP_LOW_FIRST = 4;  // the lowest value came before the highest

struct ChartData {
  RowPlan plan;
  uint64_t rows = 0;  // rows taken

  // Until thinned, the rows as runs: a row and the repeat rows that follow it (the same
  // values) are one run of up to MAX_RUN_ROWS rows. Field f of run u at f * capacity + u,
  // the run's rows and NA marks by value source. Kept from flight to flight, so that a
  // file's flights grow it only a few times.
  std::vector<int16_t> values;
  size_t capacity = 0;  // runs per column that `values` holds
  size_t runs = 0;
  std::vector<uint8_t> run_rows;
  std::vector<uint64_t> not_available;
  uint64_t not_available_seen = 0;  // the NA marks of every row taken, together
  std::vector<uint32_t> marks;      // rows whose mark field is "S"

  bool thinned = false;
  uint64_t step_rows = 0;            // rows per step
  uint32_t steps = 0;                // steps in use
  std::vector<StepExtent> extents;   // step s's columns at s * plan.count
  std::vector<uint8_t> step_marked;  // per step: some row of it is marked
  // The last row, which a step of two rows shows as its second point.
  std::array<int16_t, MAX_ROW_FIELDS> last_values{};
  uint64_t last_not_available = 0;
};

// Starts a flight whose rows print the fields of `plan`. Keeps the memory of earlier
// flights for reuse.
void begin_chart(ChartData& chart, const RowPlan& plan);

// `repeats_previous`: the sample is the previous row's, unchanged.
void add_chart_row(ChartData& chart, const SampleRecord& sample, bool repeats_previous = false);

// Takes the text appended so far out of `out` (to write it), so that the text of a long
// flight never has to be in memory whole.
struct TextDrain {
  void (*drain)(void* context, std::string& out) = nullptr;
  void* context = nullptr;
};

// Appends the members "time", "values" and "marks", and "thinned": true when thinned,
// separated by commas. Row r lies first_row_seconds + r * interval seconds after the start.
// `drain`, when set, is called between the columns.
void append_chart_json(std::string& out, const ChartData& chart, int64_t first_row_seconds,
                       uint16_t interval, TextDrain drain = {});

}  // namespace datmend

#endif  // DATMEND_PAGES_CHART_DATA_H_
