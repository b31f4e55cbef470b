// The data rows of a flight's CSV file. Each row walks the RowPlan of its file and writes
// its digits straight into the output.
//
// A row is "\"h:m:s\"" (the local time of day, no leading zeros), one field per planned
// column, the mark field and CR LF:
//   DIF column            ",%d" with the engine's dif value, NA bits ignored
//   slot marked NA        ",\"NA\"" (also a column whose slot the instrument lacks)
//   divisor 1             ",%d"
//   divisor 10            ",%d" whole units, then ".%d" tenths when not zero; a negative
//                         value is a minus sign and the magnitude in that form (-15 -1.5)
//   mark field            ",\"S\"" when slot MARK_SLOT is not zero, else ","
#ifndef DATMEND_CSV_ROW_FORMAT_H_
#define DATMEND_CSV_ROW_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "columns/row_plan.h"
#include "flight/flight_format.h"
#include "flight/local_clock.h"
#include "flight/sample_record.h"

namespace datmend {

// No data row is longer: the time, 59 fields of at most 8 bytes and the mark field.
inline constexpr size_t MAX_ROW_BYTES = 512;

// The fields of the last row formatted through it and the sample they show. A row whose
// sample is the same (the repeat rows of a record, a record that changes nothing) copies
// them instead of formatting its values again. Belongs to one plan: reset it (length 0)
// whenever the plan changes.
struct RowMemo {
  SampleRecord sample;
  size_t length = 0;  // bytes of `fields`; 0 while nothing is remembered
  std::array<char, MAX_ROW_BYTES> fields;
};

// Writes one data row, CR LF included, to `out`, which must have MAX_ROW_BYTES of room,
// through `memo`. Returns the end of the row.
char* format_data_row(const RowPlan& plan, RowMemo& memo, const TimeOfDay& time_of_day,
                      const SampleRecord& sample, char* out);

}  // namespace datmend

#endif  // DATMEND_CSV_ROW_FORMAT_H_
