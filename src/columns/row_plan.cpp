/*
 * Turns each selected data column into a field naming its source, and gathers the NA bits of those
 * sources into read_marks.
 */
#include "columns/row_plan.h"

#include "columns/column_table.h"

namespace datmend {

void plan_data_row(RowPlan& plan, uint16_t model, uint32_t feature_flags) {
  // Reset first, so a reused plan keeps no fields of the last file.
  plan.count = 0;
  plan.read_marks = 0;
  const int passes = engine_count(model);
  for (int pass = 0; pass < passes; ++pass) {
    for (int row = 0; row < DATA_COLUMN_COUNT; ++row) {
      const ColumnDef& column = column_table[row];
      if (!column_selected(column, pass, feature_flags, model)) continue;
      RowField field;
      const int32_t slot = column_slot(column, pass);
      if (slot == DIF_COLUMN) {
        field.source = static_cast<uint8_t>(DIF_SOURCE + pass);
      } else if (slot >= 0 && slot < VALUE_SLOTS) {
        field.source = static_cast<uint8_t>(slot);
        field.tenths = column.divisor == 10;
      }
      // A field with no slot keeps ABSENT_SOURCE, so that bit enters the marks.
      plan.read_marks |= uint64_t{1} << field.source;
      plan.fields[plan.count++] = field;
    }
  }
}

}  // namespace datmend
