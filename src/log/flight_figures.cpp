/*
 * Decides, for one instrument model, which value slots feed which figure group, then folds sample
 * rows into per-flight figures. plan_figures must run first. It walks every selected column of
 * every engine pass and records the group sources, the USD slots for fuel, the peak slots for EGT
 * and CHT, and NA layers that count how many columns share a slot. fold_row_with_na,
 * place_new_highs, group_figure and fuel_used then read that plan together with the FlightFigures
 * that the rows fill.
 */
#include "log/flight_figures.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "columns/column_table.h"

namespace datmend {
namespace {

// Lane j of entry b is -1 when bit j of b is set: the NA bits of eight slots as lane masks.
struct LaneMasks {
  // Built at compile time, 256 bytes by 8 lanes; for example byte 0x05 sets lanes 0 and 2 to -1
  // and leaves the rest 0.
  std::array<std::array<int16_t, 8>, 256> of_byte{};
};

constexpr LaneMasks make_lane_masks() {
  LaneMasks masks;
  for (int b = 0; b < 256; ++b) {
    for (int j = 0; j < 8; ++j) masks.of_byte[b][j] = ((b >> j) & 1) != 0 ? -1 : 0;
  }
  return masks;
}

constexpr LaneMasks NA_LANES = make_lane_masks();

constexpr int NO_GROUP = -1;
constexpr int USD_COLUMN = -2;

// Only a single digit 1–9 counts, so "E1" to "E9" match while "E0" and "E10" do not.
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
  // A DIF column takes no value slot; it is only counted.
  if (slot == DIF_COLUMN) {
    ++plan.dif_count;  // pass p prints dif[p], and passes come in order
    return;
  }
  // A slot outside 0..VALUE_SLOTS-1 has no field in the rows, so the column is counted as absent
  // and feeds nothing.
  if (slot < 0 || slot >= VALUE_SLOTS) {
    ++plan.absent_fields;
    return;
  }
  // Every column with a slot is counted, including those in no group, because the NA layers need
  // the full count per slot.
  ++repeats[slot];
  const int group = group_of(column);
  if (group == USD_COLUMN) {
    plan.usd_slots[plan.usd_count++] = static_cast<uint8_t>(slot);
  } else if (group != NO_GROUP) {
    plan.sources[plan.source_count++] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(group),
                                         static_cast<uint8_t>(table_row),
                                         static_cast<uint8_t>(pass)};
    if (group == EGT_GROUP || group == CHT_GROUP) {
      // The same slot is marked twice: as a bit for place_new_highs, and as lane -1 in peak_lanes,
      // where slot / LANES picks the vector and slot % LANES the lane.
      plan.peak_slots |= uint64_t{1} << slot;
      plan.peak_lanes[slot / LANES][slot % LANES] = -1;
    }
  }
}

}  // namespace

void plan_figures(FigurePlan& plan, uint16_t model, uint32_t feature_flags) {
  // Reset whole, so a plan made for another model leaves nothing behind.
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
    // Layer k holds every slot that has more than k columns. Example: a slot with two columns sits
    // in layers 0 and 1, so one NA bit there adds 2 to na_fields.
    for (size_t k = 0; k < repeats[slot] && k < MAX_SLOT_REPEATS; ++k) {
      plan.na_layers[k] |= uint64_t{1} << slot;
    }
  }
}

bool fold_row_with_na(FlightFigures& figures, const FigurePlan& plan, const SampleRecord& sample,
                      uint64_t na) {
  SlotVectors na_lanes;
  // Each byte of na_bits covers eight slots and expands to one vector of eight int16 lanes.
  for (size_t i = 0; i < sample.na_bits.size(); ++i) {
    std::memcpy(&na_lanes[i], NA_LANES.of_byte[sample.na_bits[i]].data(), sizeof na_lanes[i]);
  }
  for (const uint64_t layer : plan.na_layers) {
    figures.na_fields += static_cast<uint64_t>(std::popcount(na & layer));
  }
  return fold_extremes<true>(figures, plan, sample, &na_lanes);
}

void place_new_highs(FlightFigures& figures, const FigurePlan& plan, uint64_t newly_seen) {
  // Visits the set bits lowest first; slots &= slots - 1 clears the bit just visited.
  for (uint64_t slots = plan.peak_slots; slots != 0; slots &= slots - 1) {
    const int slot = std::countr_zero(slots);
    // A slot's first row moves only when the slot is newly seen or its maximum has risen above the
    // one last placed; an equal maximum keeps the earlier row.
    if (((newly_seen >> slot) & 1) != 0 || figures.max_of(slot) > figures.placed_max[slot]) {
      figures.first_row[slot] = figures.rows;
      figures.placed_max[slot] = figures.max_of(slot);
    }
  }
}

GroupFigure group_figure(const FlightFigures& figures, const FigurePlan& plan, FigureGroup group) {
  GroupFigure figure;
  uint32_t best_row = 0;
  for (uint8_t i = 0; i < plan.source_count; ++i) {
    const FigureSource& source = plan.sources[i];
    // A slot never seen is skipped, so its unset min and max never enter the figure.
    if (source.group != group || ((figures.seen >> source.slot) & 1) == 0) continue;
    const int32_t low = figures.min_of(source.slot);
    const int32_t high = figures.max_of(source.slot);
    const uint32_t row = figures.first_row[source.slot];
    // Sources come in column order: on the same high in the same row, the leftmost stays.
    if (!figure.has_value || high > figure.max || (high == figure.max && row < best_row)) {
      figure.max = high;
      figure.max_source = i;
      best_row = row;
    }
    // The minimum is taken over all sources on its own, so it can come from a different column
    // than the maximum.
    if (!figure.has_value || low < figure.min) figure.min = low;
    figure.has_value = true;
  }
  return figure;
}

bool fuel_used(const FlightFigures& figures, const FigurePlan& plan, int64_t* tenths) {
  bool seen = false;
  *tenths = 0;
  for (uint8_t i = 0; i < plan.usd_count; ++i) {
    if (((figures.seen >> plan.usd_slots[i]) & 1) == 0) continue;
    seen = true;
    *tenths += int64_t{figures.usd_last[i]} - figures.usd_first[i];
  }
  return seen;
}

std::string figure_column_name(const FigurePlan& plan, uint8_t source_index) {
  const FigureSource& source = plan.sources[source_index];
  const ColumnDef& column = column_table[source.table_row];
  // The name is the column_prefix for the source's pass and the model, placed before the table
  // name.
  std::string name = column_prefix(column, source.pass, plan.model);
  name += column.name;
  return name;
}

}  // namespace datmend
