// The figures of one flight for its line in the flight log: the highest temperatures and
// where they first occur, the ranges of oil, outside air and battery, fuel flow, fuel used,
// RPM, MAP, marks and "NA" fields. They are taken from the values that the flight's data
// rows print, over the same columns, as the rows pass: nothing is kept per row.
//
// Values are kept as the slots hold them; a tenths column (BAT, FF, USD, MAP) prints its
// value divided by 10, which keeps the order, so minima and maxima are found on the raw
// values and divided only when printed.
#ifndef DATMEND_LOG_FLIGHT_FIGURES_H_
#define DATMEND_LOG_FLIGHT_FIGURES_H_

#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "columns/column_table.h"
#include "flight/flight_format.h"
#include "flight/sample_record.h"

namespace datmend {

// The columns whose range a figure reports.
enum FigureGroup : uint8_t {
  EGT_GROUP,  // "E1" to "E9"
  CHT_GROUP,  // "C1" to "C9"
  OIL_GROUP,
  OAT_GROUP,
  BAT_GROUP,
  FF_GROUP,
  RPM_GROUP,
  MAP_GROUP,
  FIGURE_GROUP_COUNT,
};

// A data-row column that feeds a figure: the slot it prints and its place in the walk of
// the column table (the table row and the engine pass), which names it.
struct FigureSource {
  uint8_t slot = 0;
  uint8_t group = 0;
  uint8_t table_row = 0;
  uint8_t pass = 0;
};

// Two engine passes over the data columns at most.
inline constexpr size_t MAX_FIGURE_SOURCES = 66;
// A slot shows in at most this many columns of a data row (the twin's E7 and its second
// engine's E1 share slot 24).
inline constexpr size_t MAX_SLOT_REPEATS = 4;

// Which columns feed which figure, worked out once per flight from the model and the
// feature flags that select the data rows' columns.
struct FigurePlan {
  uint16_t model = 0;
  std::array<FigureSource, MAX_FIGURE_SOURCES> sources{};  // in column order
  uint8_t source_count = 0;
  uint8_t dif_count = 0;  // DIF columns: dif[0] and, on the twin, dif[1]
  std::array<uint8_t, 2> usd_slots{};
  uint8_t usd_count = 0;
  // The "NA" fields of a row: the columns the instrument lacks, always "NA", and for each
  // k the slots printed by more than k columns, so a row adds popcount(na & layer k).
  uint32_t absent_fields = 0;
  std::array<uint64_t, MAX_SLOT_REPEATS> na_layers{};
};

void plan_figures(FigurePlan& plan, uint16_t model, uint32_t feature_flags);

// The smallest and largest value of a group so far; `max_source` is the plan's index of
// the column where the largest first occurs. No value yet: max below min.
struct Extremes {
  int32_t min = INT32_MAX;
  int32_t max = INT32_MIN;
  uint8_t max_source = 0;
};

struct FlightFigures {
  std::array<Extremes, FIGURE_GROUP_COUNT> groups{};
  int32_t dif_max = INT32_MIN;
  std::array<int32_t, 2> usd_first{};
  std::array<int32_t, 2> usd_last{};
  std::array<bool, 2> usd_seen{};
  uint32_t rows = 0;
  uint32_t marks = 0;
  uint64_t na_fields = 0;
  int64_t last_row_time = 0;
};

// A DIF value with no cylinder available; it is left out of DIF_max.
inline constexpr int16_t NO_DIF = INT16_MIN;

// Takes one data row, repeat rows included.
inline void add_figures_row(FlightFigures& figures, const FigurePlan& plan, int64_t row_time,
                            const SampleRecord& sample) {
  uint64_t na = 0;
  for (size_t i = 0; i < sample.na_bits.size(); ++i) {
    na |= uint64_t{sample.na_bits[i]} << (8 * i);
  }
  for (uint8_t i = 0; i < plan.source_count; ++i) {
    const FigureSource& source = plan.sources[i];
    if ((na >> source.slot) & 1) continue;
    const int32_t value = sample.values[source.slot];
    Extremes& group = figures.groups[source.group];
    if (value < group.min) group.min = value;
    // Strictly higher only: the first occurrence stays (earliest row, then leftmost column).
    if (value > group.max) {
      group.max = value;
      group.max_source = i;
    }
  }
  for (uint8_t engine = 0; engine < plan.dif_count; ++engine) {
    const int32_t dif = sample.dif[engine];
    if (dif != NO_DIF && dif > figures.dif_max) figures.dif_max = dif;
  }
  for (uint8_t i = 0; i < plan.usd_count; ++i) {
    const uint8_t slot = plan.usd_slots[i];
    if ((na >> slot) & 1) continue;
    if (!figures.usd_seen[i]) {
      figures.usd_seen[i] = true;
      figures.usd_first[i] = sample.values[slot];
    }
    figures.usd_last[i] = sample.values[slot];
  }
  uint64_t na_fields = plan.absent_fields;
  for (const uint64_t layer : plan.na_layers) na_fields += std::popcount(na & layer);
  figures.na_fields += na_fields;
  figures.marks += sample.values[MARK_SLOT] != 0 ? 1 : 0;
  ++figures.rows;
  figures.last_row_time = row_time;
}

// The name of the column of a plan's source, as the column-name row shows it ("LE3").
std::string figure_column_name(const FigurePlan& plan, uint8_t source_index);

}  // namespace datmend

#endif  // DATMEND_LOG_FLIGHT_FIGURES_H_
