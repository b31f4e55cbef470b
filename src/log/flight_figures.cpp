#include "log/flight_figures.h"

#include <string_view>

#include "columns/column_table.h"

namespace datmend {
namespace {

constexpr int NO_GROUP = -1;
constexpr int USD_COLUMN = -2;

bool is_numbered(std::string_view name, char letter) {
  return name.size() == 2 && name[0] == letter && name[1] >= '1' && name[1] <= '9';
}

// What a column of the data rows feeds, by its name in the column table.
int group_of(const ColumnDef& column) {
  const std::string_view name = column.name;
  if (is_numbered(name, 'E')) return EGT_GROUP;
  if (is_numbered(name, 'C')) return CHT_GROUP;
  if (name == "OIL") return OIL_GROUP;
  if (name == "OAT") return OAT_GROUP;
  if (name == "BAT") return BAT_GROUP;
  if (name == "FF") return FF_GROUP;
  if (name == "RPM") return RPM_GROUP;
  if (name == "MAP") return MAP_GROUP;
  if (name == "USD") return USD_COLUMN;
  return NO_GROUP;
}

void add_column(FigurePlan& plan, std::array<uint8_t, VALUE_SLOTS>& repeats, int table_row,
                int pass) {
  const ColumnDef& column = column_table[table_row];
  const int32_t slot = column_slot(column, pass);
  if (slot == DIF_COLUMN) {
    ++plan.dif_count;  // pass p prints dif[p], and passes come in order
    return;
  }
  if (slot < 0 || slot >= VALUE_SLOTS) {
    ++plan.absent_fields;
    return;
  }
  ++repeats[slot];
  const int group = group_of(column);
  if (group == USD_COLUMN) {
    plan.usd_slots[plan.usd_count++] = static_cast<uint8_t>(slot);
  } else if (group != NO_GROUP) {
    plan.sources[plan.source_count++] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(group),
                                         static_cast<uint8_t>(table_row),
                                         static_cast<uint8_t>(pass)};
  }
}

}  // namespace

void plan_figures(FigurePlan& plan, uint16_t model, uint32_t feature_flags) {
  plan = FigurePlan{};
  plan.model = model;
  std::array<uint8_t, VALUE_SLOTS> repeats{};
  const int passes = engine_pass_count(model);
  for (int pass = 0; pass < passes; ++pass) {
    for (int row = 0; row < DATA_COLUMN_COUNT; ++row) {
      if (column_selected(column_table[row], pass, feature_flags, model)) {
        add_column(plan, repeats, row, pass);
      }
    }
  }
  // Within one pass every slot has one column; across the twin's two passes a slot can
  // have two (its E7 and its second engine's E1), so the layers never run out.
  for (int slot = 0; slot < VALUE_SLOTS; ++slot) {
    for (size_t k = 0; k < repeats[slot] && k < MAX_SLOT_REPEATS; ++k) {
      plan.na_layers[k] |= uint64_t{1} << slot;
    }
  }
}

std::string figure_column_name(const FigurePlan& plan, uint8_t source_index) {
  const FigureSource& source = plan.sources[source_index];
  const ColumnDef& column = column_table[source.table_row];
  std::string name = column_prefix(column, source.pass, plan.model);
  name += column.name;
  return name;
}

}  // namespace datmend
