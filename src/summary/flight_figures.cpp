#include "summary/flight_figures.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "columns/column_table.h"

namespace datmend {
namespace {

constexpr int NO_GROUP = -1;
constexpr int USD_COLUMN = -2;

// What a column of the data rows feeds.
int group_of(const ColumnDef& column) {
  switch (column.kind) {
    case ColumnKind::kEgt:
      return EGT_GROUP;
    case ColumnKind::kCht:
      return CHT_GROUP;
    case ColumnKind::kOil:
      return OIL_GROUP;
    case ColumnKind::kOat:
      return OAT_GROUP;
    case ColumnKind::kBattery:
      return BAT_GROUP;
    case ColumnKind::kFuelFlow:
      return FF_GROUP;
    case ColumnKind::kRpm:
      return RPM_GROUP;
    case ColumnKind::kManifold:
      return MAP_GROUP;
    case ColumnKind::kFuelUsed:
      return USD_COLUMN;
    default:
      return NO_GROUP;
  }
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
    const auto lane_group = static_cast<uint8_t>(1u << (slot / LANES));
    plan.max_groups |= lane_group;
    if (group == OIL_GROUP || group == OAT_GROUP || group == BAT_GROUP) {
      plan.min_groups |= lane_group;
    }
    if (group == EGT_GROUP || group == CHT_GROUP) {
      plan.peak_slots |= uint64_t{1} << slot;
      plan.peak_lanes[slot / LANES][slot % LANES] = -1;
      plan.peak_groups |= lane_group;
    }
  }
}

// Folds the values of a row into the extremes of the lane groups that the plan reads; an
// NA slot (lane mask -1) offers the extremes' starting values, which change nothing. The
// groups are chosen per file, so their tests cost little. Returns whether a peak slot
// reached a new high.
template <bool kWithNa>
bool fold_extremes(FlightFigures& figures, const FigurePlan& plan, const SampleRecord& sample,
                   const SlotVectors* na_lanes) {
  // Read once: the stores into `figures` below could otherwise be taken to change them.
  const unsigned max_groups = plan.max_groups;
  const unsigned min_groups = plan.min_groups;
  const unsigned peak_groups = plan.peak_groups;
  SlotLanes grew{};
  for (size_t g = 0; g < figures.max.size(); ++g) {
    if (((max_groups >> g) & 1) == 0) continue;
    SlotLanes high;
    std::memcpy(&high, &sample.values[LANES * g], sizeof high);
    SlotLanes low = high;
    if constexpr (kWithNa) {
      const SlotLanes keep = (*na_lanes)[g];
      high = (high & ~keep) | (keep & static_cast<int16_t>(INT16_MIN));
      low = (low & ~keep) | (keep & static_cast<int16_t>(INT16_MAX));
    }
    // Written apart from the comparison that finds new highs, the highest value is one
    // vector instruction.
    const SlotLanes before = figures.max[g];
    const SlotLanes after = high > before ? high : before;
    figures.max[g] = after;
    if (((peak_groups >> g) & 1) != 0) grew |= (after != before) & plan.peak_lanes[g];
    if (((min_groups >> g) & 1) != 0) {
      const SlotLanes lowest = figures.min[g];
      figures.min[g] = low < lowest ? low : lowest;
    }
  }
  uint64_t words[2];
  std::memcpy(words, &grew, sizeof words);
  return (words[0] | words[1]) != 0;
}

// The rarer rows with NA fields: extremes under the mask; adds the row's "NA" fields to
// *na_fields.
__attribute__((noinline)) bool fold_row_with_na(FlightFigures& figures, const FigurePlan& plan,
                                                const SampleRecord& sample, uint64_t na,
                                                uint32_t* na_fields) {
  SlotVectors na_lanes;
  for (size_t i = 0; i < sample.na_bits.size(); ++i) {
    na_lanes[i] = lanes_of_bits(sample.na_bits[i]);
  }
  for (const uint64_t layer : plan.na_layers) {
    *na_fields += static_cast<uint32_t>(std::popcount(na & layer));
  }
  return fold_extremes<true>(figures, plan, sample, &na_lanes);
}

// Notes where the peak slots that just reached a new high (or their first value) did so.
__attribute__((noinline)) void place_new_highs(FlightFigures& figures, const FigurePlan& plan,
                                               uint64_t newly_seen) {
  for (uint64_t slots = plan.peak_slots; slots != 0; slots &= slots - 1) {
    const int slot = std::countr_zero(slots);
    if (((newly_seen >> slot) & 1) != 0 || figures.max_of(slot) > figures.placed_max[slot]) {
      figures.first_row[slot] = figures.records;
      figures.placed_max[slot] = figures.max_of(slot);
    }
  }
}

// A row with NA fields, or one of the first rows, in which slots have their first value.
__attribute__((noinline)) void add_values_with_gaps(FlightFigures& figures, const FigurePlan& plan,
                                                    const SampleRecord& sample, uint64_t na,
                                                    uint32_t* na_fields) {
  const bool grew = na == 0 ? fold_extremes<false>(figures, plan, sample, nullptr)
                            : fold_row_with_na(figures, plan, sample, na, na_fields);
  const uint64_t newly_seen = ~na & ~figures.seen;
  figures.seen |= ~na;
  if (grew || (newly_seen & plan.peak_slots) != 0) {
    place_new_highs(figures, plan, newly_seen & plan.peak_slots);
  }
  for (uint8_t i = 0; i < plan.usd_count; ++i) {
    const uint8_t slot = plan.usd_slots[i];
    if ((na >> slot) & 1) continue;
    if ((newly_seen >> slot) & 1) figures.usd_first[i] = sample.values[slot];
    figures.usd_last[i] = sample.values[slot];
  }
}

}  // namespace

void plan_figures(FigurePlan& plan, uint16_t model, uint32_t feature_flags) {
  plan = FigurePlan{};
  plan.model = model;
  std::array<uint8_t, VALUE_SLOTS> repeats{};
  const int passes = engine_count(model);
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

void add_figures_record(FlightFigures& figures, const FigurePlan& plan, int64_t row_time,
                        const SampleRecord& sample) {
  // The last record counts once more for every interval until this one.
  if (figures.records == 0) {
    figures.first_row_time = row_time;
  } else {
    const int64_t span = row_time - figures.record_time;
    figures.marked_seconds += figures.record_marks * span;
    figures.na_field_seconds += figures.record_na_fields * span;
  }
  figures.record_time = row_time;

  const uint64_t na = na_mask(sample);
  uint32_t na_fields = plan.absent_fields;
  if ((na | ~figures.seen) == 0) {
    // Most rows: every slot available, now and in some row before, so no first value to
    // note.
    if (fold_extremes<false>(figures, plan, sample, nullptr)) place_new_highs(figures, plan, 0);
    // Two USD columns and two DIF columns at most: tests instead of loops.
    if (plan.usd_count > 0) figures.usd_last[0] = sample.values[plan.usd_slots[0]];
    if (plan.usd_count > 1) figures.usd_last[1] = sample.values[plan.usd_slots[1]];
  } else {
    add_values_with_gaps(figures, plan, sample, na, &na_fields);
  }
  // NO_DIF is the lowest value: it never raises the highest.
  if (plan.dif_count > 0) figures.dif_max = std::max<int32_t>(figures.dif_max, sample.dif[0]);
  if (plan.dif_count > 1) figures.dif_max = std::max<int32_t>(figures.dif_max, sample.dif[1]);
  figures.record_na_fields = na_fields;
  figures.record_marks = sample.values[MARK_SLOT] != 0 ? 1 : 0;
  ++figures.records;
}

void finish_figures(FlightFigures& figures, int64_t last_row_time, uint16_t interval) {
  figures.last_row_time = last_row_time;
  if (figures.records == 0 || interval == 0) return;
  // Every row lies a whole number of intervals after the first.
  const int64_t span = last_row_time + interval - figures.record_time;
  const int64_t marked = figures.marked_seconds + figures.record_marks * span;
  const int64_t na = figures.na_field_seconds + figures.record_na_fields * span;
  figures.rows = static_cast<uint32_t>((last_row_time - figures.first_row_time) / interval + 1);
  figures.marks = static_cast<uint32_t>(marked / interval);
  figures.na_fields = static_cast<uint64_t>(na / interval);
}

GroupFigure group_figure(const FlightFigures& figures, const FigurePlan& plan, FigureGroup group) {
  GroupFigure figure;
  uint32_t best_row = 0;
  for (uint8_t i = 0; i < plan.source_count; ++i) {
    const FigureSource& source = plan.sources[i];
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
  std::string name = column_prefix(column, source.pass, plan.model);
  name += column.name;
  return name;
}

}  // namespace datmend
