/*
 * Lists the selected columns' names with passes outermost and the whole table within each pass,
 * each name carrying its pass's prefix.
 */
#include "columns/column_names.h"

#include "columns/column_table.h"

namespace datmend {

std::vector<std::string> column_names(uint16_t model, uint32_t flags) {
  std::vector<std::string> names;
  const int passes = engine_count(model);
  for (int pass = 0; pass < passes; ++pass) {
    for (const ColumnDef& column : column_table) {
      if (!column_selected(column, pass, flags, model)) continue;
      names.push_back(std::string(column_prefix(column, pass, model)) + column.name);
    }
  }
  return names;
}

}  // namespace datmend
