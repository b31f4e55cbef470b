// The plan of a flight's data rows: which value each field prints and whether in tenths.
// The columns a row prints depend only on the model and the feature flags of the file's
// "$C" record, so they are worked out once; every output that shows the data rows walks
// the same plan.
#ifndef DATMEND_COLUMNS_ROW_PLAN_H_
#define DATMEND_COLUMNS_ROW_PLAN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "flight/flight_format.h"
#include "flight/sample_record.h"

namespace datmend {

// Where a field's value comes from: a slot of `values` (0 to 47), an engine's dif, or
// nowhere (a column whose slot the instrument lacks, always "NA").
inline constexpr uint8_t DIF_SOURCE = VALUE_SLOTS;  // + the engine
inline constexpr uint8_t ABSENT_SOURCE = VALUE_SLOTS + 2;

struct RowField {
  uint8_t source = ABSENT_SOURCE;
  bool tenths = false;  // divisor 10
};

// The value of every source a field may read, and its NA bit: the slots, then the dif
// values (never NA), then the absent source (always NA).
struct RowSources {
  int16_t values[ABSENT_SOURCE + 1];
  uint64_t not_available = 0;
};

inline void read_row_sources(const SampleRecord& sample, RowSources* row) {
  std::memcpy(row->values, sample.values.data(), sizeof sample.values);
  row->values[DIF_SOURCE] = sample.dif[0];
  row->values[DIF_SOURCE + 1] = sample.dif[1];
  row->values[ABSENT_SOURCE] = 0;
  row->not_available = na_mask(sample) | (uint64_t{1} << ABSENT_SOURCE);
}

// Two engine passes over the data columns at most.
inline constexpr size_t MAX_ROW_FIELDS = 66;

struct RowPlan {
  std::array<RowField, MAX_ROW_FIELDS> fields{};
  size_t count = 0;
  // The NA bits the fields read: a row with none of them set (most rows) needs no test
  // per field. Includes ABSENT_SOURCE when a field has no slot.
  uint64_t read_marks = 0;
};

// The fields of every data row for `model` and the feature flags of the file's "$C" record.
void plan_data_row(RowPlan& plan, uint16_t model, uint32_t feature_flags);

}  // namespace datmend

#endif  // DATMEND_COLUMNS_ROW_PLAN_H_
