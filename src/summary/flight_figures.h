// The figures of one flight for its line in the flight log: the highest temperatures and
// where they first occur, the ranges of oil, outside air and battery, fuel flow, fuel used,
// RPM, MAP, marks and "NA" fields. They are taken from the values that the flight's data
// rows print, over the same columns, as the rows pass: nothing is kept per row.
//
// Values are kept as the slots hold them; a tenths column (BAT, FF, USD, MAP) prints its
// value divided by 10, which keeps the order, so minima and maxima are found on the raw
// values and divided only when printed.
//
// A row costs little: a row that repeats the previous one costs nothing; for every other
// row the smallest and largest values are kept per slot, eight slots side by side in a
// vector register, in only the registers whose slots the columns use, and the figures of
// the columns (which slots, which engine, which name) are put together from them once,
// when the flight ends. Where the highest value first occurs is noted only in the rare rows
// in which a temperature slot reaches a new high.
#ifndef DATMEND_SUMMARY_FLIGHT_FIGURES_H_
#define DATMEND_SUMMARY_FLIGHT_FIGURES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "columns/column_table.h"
#include "flight/flight_format.h"
#include "flight/sample_record.h"

namespace datmend {

inline constexpr size_t LANES = 8;
using SlotVectors = std::array<SlotLanes, VALUE_SLOTS / LANES>;

inline SlotVectors splat(int16_t value) {
  SlotVectors vectors;
  for (SlotLanes& lanes : vectors) lanes = SlotLanes{} + value;
  return vectors;
}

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

// Which columns feed which figure, worked out once per data file from the model and the
// feature flags that select the data rows' columns.
struct FigurePlan {
  uint16_t model = 0;
  std::array<FigureSource, MAX_FIGURE_SOURCES> sources{};  // in column order
  uint8_t source_count = 0;
  uint64_t peak_slots = 0;   // the slots of "E" and "C" columns, whose highs are placed
  SlotVectors peak_lanes{};  // -1 in the lanes of those slots, else 0
  // Bit g of each: lane group g holds a slot whose highest value a figure reads; one whose
  // lowest value one reads (OIL, OAT, BAT); a peak slot. A row folds only these groups.
  uint8_t max_groups = 0;
  uint8_t min_groups = 0;
  uint8_t peak_groups = 0;
  uint8_t dif_count = 0;  // DIF columns: dif[0] and, on the twin, dif[1]
  std::array<uint8_t, 2> usd_slots{};
  uint8_t usd_count = 0;
  // The "NA" fields of a row: the columns the instrument lacks, always "NA", and for each
  // k the slots printed by more than k columns, so a row adds popcount(na & layer k).
  uint32_t absent_fields = 0;
  std::array<uint64_t, MAX_SLOT_REPEATS> na_layers{};
};

void plan_figures(FigurePlan& plan, uint16_t model, uint32_t feature_flags);

// A DIF value with no cylinder available; it is left out of DIF_max.
inline constexpr int16_t NO_DIF = INT16_MIN;

struct FlightFigures {
  // Per slot, over its available values: the extremes (INT16_MIN and INT16_MAX before the
  // first), and for the peak slots the row where the highest was first reached. The
  // extremes are kept only in the lanes that the plan reads (FigurePlan::max_groups and
  // min_groups).
  SlotVectors max = splat(INT16_MIN);
  SlotVectors min = splat(INT16_MAX);
  std::array<int16_t, VALUE_SLOTS> placed_max = filled(INT16_MIN);
  std::array<uint32_t, VALUE_SLOTS> first_row{};  // counted in records
  uint64_t seen = 0;                              // slots available in some row
  int32_t dif_max = NO_DIF;                       // NO_DIF until a DIF column has a cylinder
  std::array<int16_t, 2> usd_first{};
  std::array<int16_t, 2> usd_last{};
  // The rows taken whole. A row that repeats the previous one adds nothing here: each
  // record's marks and "NA" fields are weighted by the seconds until the next record (or
  // the flight's end), which counts its repeat rows with it, and finish_figures turns the
  // seconds into rows.
  uint32_t records = 0;
  int64_t first_row_time = 0;
  int64_t record_time = 0;  // of the last record
  uint32_t record_marks = 0;
  uint32_t record_na_fields = 0;
  int64_t marked_seconds = 0;
  int64_t na_field_seconds = 0;
  // Set by finish_figures.
  uint32_t rows = 0;
  uint32_t marks = 0;
  uint64_t na_fields = 0;
  int64_t last_row_time = 0;

  static constexpr std::array<int16_t, VALUE_SLOTS> filled(int16_t value) {
    std::array<int16_t, VALUE_SLOTS> slots{};
    slots.fill(value);
    return slots;
  }
  int16_t max_of(int slot) const { return max[slot / LANES][slot % LANES]; }
  int16_t min_of(int slot) const { return min[slot / LANES][slot % LANES]; }
};

// Takes a data row whole: its values, marks and "NA" fields. Rows come in time order.
void add_figures_record(FlightFigures& figures, const FigurePlan& plan, int64_t row_time,
                        const SampleRecord& sample);

// After the flight's last row, at `last_row_time`, with rows `interval` seconds apart:
// sets rows, marks, na_fields and last_row_time.
void finish_figures(FlightFigures& figures, int64_t last_row_time, uint16_t interval);

// The figure of a group at the flight's end: whether any of its columns had a value, its
// extremes, and the plan's index of the column where the highest first occurs.
struct GroupFigure {
  bool has_value = false;
  int32_t min = 0;
  int32_t max = 0;
  uint8_t max_source = 0;
};

GroupFigure group_figure(const FlightFigures& figures, const FigurePlan& plan, FigureGroup group);

// The fuel used, in tenths: for each USD column its last available value minus its first,
// summed. False when no USD column had a value.
bool fuel_used(const FlightFigures& figures, const FigurePlan& plan, int64_t* tenths);

// The name of the column of a plan's source, as the column-name row shows it ("LE3").
std::string figure_column_name(const FigurePlan& plan, uint8_t source_index);

}  // namespace datmend

#endif  // DATMEND_SUMMARY_FLIGHT_FIGURES_H_
