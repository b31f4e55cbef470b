// Which data columns a flight's engine-health findings read, worked out once per data file
// from the model and the "$C" feature flags (the columns the CSV file prints), with the
// limits they are judged against. Built once and shared read-only by every thread that
// reads the file's flights.
//
// A column is named by its index among the data columns in CSV order: the index into
// column_names(model, flags) ("TIME" not counted), the order of the RowPlan's fields.
#ifndef DATMEND_SUMMARY_FINDINGS_PLAN_H_
#define DATMEND_SUMMARY_FINDINGS_PLAN_H_

#include <array>
#include <cstdint>

#include "columns/column_table.h"
#include "columns/row_plan.h"
#include "flight/flight_format.h"
#include "summary/health_limits.h"

namespace datmend {

inline constexpr uint8_t NO_COLUMN = 0xFF;
inline constexpr uint8_t NO_SLOT = 0xFF;  // a column that is always "NA", or DIF
inline constexpr int MAX_CYLINDERS = 9;
// Slots go side by side in groups of eight (slot s is lane s % 8 of group s / 8). The CHT
// slots lie in three groups at most: slots 8-15 (C1-C6), 24-31 (C7-C9) and, on the twin,
// 32-39 (the second engine's C1-C6).
inline constexpr int SLOT_GROUPS = VALUE_SLOTS / 8;
inline constexpr int MAX_CHT_GROUPS = 3;

// The engine of a column, as the findings name it: first or second on the twin; none for a
// column of the whole instrument and for every column of a single-engine model.
enum class FindingEngine : uint8_t { kNone, kFirst, kSecond };

struct FindingsColumn {
  std::array<char, 8> name{};           // as the column-name row shows it ("LE3"), NUL-terminated
  uint8_t slot = NO_SLOT;               // the SampleRecord slot it prints
  ColumnKind kind = ColumnKind::kMark;  // what the column measures
  FindingEngine engine = FindingEngine::kNone;
  int32_t jump_limit = 0;  // a probe's largest change between two rows; 0: not a probe
};

// The columns of one engine (the "L" or "R" columns on the twin) that have a slot.
struct EngineColumns {
  uint8_t fuel_flow = NO_COLUMN;
  uint8_t egt_count = 0;
  std::array<uint8_t, MAX_CYLINDERS> egt{};
  uint8_t cht_count = 0;
  std::array<uint8_t, MAX_CYLINDERS> cht{};
};

struct FindingsPlan {
  uint16_t model = 0;
  HealthLimits limits;
  uint8_t column_count = 0;
  std::array<FindingsColumn, MAX_ROW_FIELDS> columns{};
  uint8_t engine_count = 1;  // 2 on the twin
  std::array<EngineColumns, 2> engines{};
  uint8_t rpm = NO_COLUMN;  // whole-instrument columns
  uint8_t map = NO_COLUMN;
  // Columns by what they are checked for, each list in CSV order. A CHT or oil column
  // without a slot still counts as printed (CHT_over_s and OIL_over_s are then 0, not empty).
  uint8_t cht_columns_printed = 0;
  uint8_t oil_columns_printed = 0;
  uint8_t cht_count = 0;  // CHT columns with a slot
  std::array<uint8_t, 2 * MAX_CYLINDERS> cht{};
  uint8_t oil_count = 0;
  std::array<uint8_t, 2> oil{};
  uint8_t probe_count = 0;  // temperature columns with a slot
  std::array<uint8_t, MAX_ROW_FIELDS> probes{};
  // Slot masks (bit s for slot s), for the tests of every row, and the groups of CHT slots.
  uint64_t cht_slots = 0;
  std::array<uint64_t, 2> engine_cht_slots{};
  uint8_t cht_group_count = 0;
  std::array<uint8_t, MAX_CHT_GROUPS> cht_groups{};
};

// The plan of the data columns that `model` and the "$C" feature flags select.
void plan_findings(FindingsPlan& plan, uint16_t model, uint32_t feature_flags,
                   const HealthLimits& limits = HealthLimits{});

inline const char* findings_column_name(const FindingsPlan& plan, uint8_t column) {
  return plan.columns[column].name.data();
}

}  // namespace datmend

#endif  // DATMEND_SUMMARY_FINDINGS_PLAN_H_
