/*
 * Builds a FindingsPlan by walking the column table once per engine pass. Each column the model
 * and flags select is named and typed, and a column with a slot is sorted into per-engine and
 * per-check lists and CHT slot masks. The eight-slot groups that hold CHT slots are then listed.
 */
#include "summary/findings_plan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "columns/column_table.h"

namespace datmend {
namespace {

// A limit of 0 keeps the column out of plan.probes in add_column.
int32_t jump_limit_of(ColumnKind kind, const HealthLimits& limits) {
  switch (kind) {
    case ColumnKind::kEgt:
    case ColumnKind::kTurbine:
      return limits.exhaust_jump;
    case ColumnKind::kCht:
    case ColumnKind::kOil:
    case ColumnKind::kCompressor:
    case ColumnKind::kIntake:
      return limits.probe_jump;
    default:
      return 0;
  }
}

template <size_t N>
void append(std::array<uint8_t, N>& list, uint8_t& count, uint8_t value) {
  // Once a list holds N entries, further values are dropped and count stays at N.
  if (count < N) list[count++] = value;
}

// Notes a column of the data rows: its name, slot and role, and the lists it belongs to.
void add_column(FindingsPlan& plan, const ColumnDef& def, int pass) {
  // The index advances for every selected column, slot or not, so it matches the column's place in
  // CSV order.
  const auto index = static_cast<uint8_t>(plan.column_count++);
  FindingsColumn& column = plan.columns[index];
  const std::string_view prefix = column_prefix(def, pass, plan.model);
  const std::string_view name = def.name;
  // No terminator is copied; the NUL comes from the zeroed name array that plan_findings' reset
  // leaves.
  std::memcpy(column.name.data(), prefix.data(), prefix.size());
  std::memcpy(column.name.data() + prefix.size(), name.data(), name.size());
  column.kind = def.kind;
  // Only per-engine columns on the twin get an engine; all others stay kNone.
  if (def.per_engine != 0 && plan.engine_count == 2) {
    column.engine = pass == 0 ? FindingEngine::kFirst : FindingEngine::kSecond;
  }
  const int32_t slot = column_slot(def, pass);
  const bool has_slot = slot >= 0 && slot < VALUE_SLOTS;
  // Counted before the slot test, so a CHT or oil column without a slot still counts as printed.
  if (column.kind == ColumnKind::kCht) ++plan.cht_columns_printed;
  if (column.kind == ColumnKind::kOil) ++plan.oil_columns_printed;
  if (!has_slot) return;
  column.slot = static_cast<uint8_t>(slot);
  const uint64_t bit = uint64_t{1} << slot;

  // Per-engine lists: the pass is the engine; whole-instrument columns come in the last pass.
  EngineColumns& engine = plan.engines[def.per_engine != 0 ? pass : 0];
  switch (column.kind) {
    case ColumnKind::kEgt:
      append(engine.egt, engine.egt_count, index);
      break;
    case ColumnKind::kCht:
      append(engine.cht, engine.cht_count, index);
      append(plan.cht, plan.cht_count, index);
      plan.cht_slots |= bit;
      // Whole-instrument CHT columns go in the first engine's mask.
      plan.engine_cht_slots[def.per_engine != 0 ? static_cast<size_t>(pass) : 0] |= bit;
      break;
    case ColumnKind::kOil:
      append(plan.oil, plan.oil_count, index);
      break;
    case ColumnKind::kFuelFlow:
      engine.fuel_flow = index;
      break;
    case ColumnKind::kRpm:
      plan.rpm = index;
      break;
    case ColumnKind::kManifold:
      plan.map = index;
      break;
    default:
      break;
  }
  // Only columns with a slot reach this, so only they can become probes.
  column.jump_limit = jump_limit_of(column.kind, plan.limits);
  if (column.jump_limit > 0) append(plan.probes, plan.probe_count, index);
}

}  // namespace

void plan_findings(FindingsPlan& plan, uint16_t model, uint32_t feature_flags,
                   const HealthLimits& limits) {
  // Resetting the plan clears every list, count and mask, so a reused plan starts empty.
  plan = FindingsPlan{};
  plan.model = model;
  plan.limits = limits;
  plan.engine_count = static_cast<uint8_t>(engine_count(model));
  for (int pass = 0; pass < plan.engine_count; ++pass) {
    for (int row = 0; row < DATA_COLUMN_COUNT; ++row) {
      const ColumnDef& def = column_table[static_cast<size_t>(row)];
      if (column_selected(def, pass, feature_flags, model)) add_column(plan, def, pass);
    }
  }
  for (int group = 0; group < SLOT_GROUPS; ++group) {
    // Group g is bits 8g to 8g+7: CHT slots 8-15 make group 1 and 24-31 group 3. At most
    // MAX_CHT_GROUPS groups are recorded.
    if (((plan.cht_slots >> (8 * group)) & 0xFF) != 0 && plan.cht_group_count < MAX_CHT_GROUPS) {
      plan.cht_groups[plan.cht_group_count++] = static_cast<uint8_t>(group);
    }
  }
}

}  // namespace datmend
