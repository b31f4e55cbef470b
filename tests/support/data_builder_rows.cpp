#include "support/data_builder_rows.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace datmend::testdata {
namespace {

constexpr uint16_t kTwinModel = 760;
constexpr int kHpSlot = 30;
constexpr int kStartValue = 240;

void check_slot(int slot) {
  if (slot < 0 || slot >= kValueSlots) throw std::invalid_argument("slot out of range");
}

// What the reader holds, and the slots whose value it does not keep as given.
struct Held {
  RowValues row;
  uint16_t model;
  uint32_t flags;
  int rpm_high;  // slot 42 as the RPM high byte, before it folds into slot 41

  bool own(int slot) const { return is_own_slot(slot, model, flags); }

  bool same_as(const RowValues& target) const {
    for (int slot = 0; slot < kValueSlots; ++slot) {
      if (!own(slot)) continue;
      if (target.is_na(slot) != row.is_na(slot)) return false;
      if (!target.is_na(slot) && target.values[slot] != row.values[slot]) return false;
    }
    return true;
  }
};

// RPM under feature bit 26: slot 41's delta byte and the high byte in slot 42. The single
// engine's decoder gives the high byte slot 41's sign; the twin's keeps slot 42's own.
// `coming_back`: slot 41 is marked and must become available.
void change_rpm(Held& held, RecordSpec& record, int target, bool coming_back) {
  const bool twin = held.model == kTwinModel;
  const int need = target - held.row.values[kRpmSlot] - 256 * held.rpm_high;
  const int magnitude = std::abs(need);
  if (magnitude > 0xFFFF) throw std::invalid_argument("RPM change too large");
  // Slot 41 becomes available with a delta byte; on the single engine a high byte does too.
  if (coming_back && (magnitude & 0xFF) == 0 && (twin || magnitude == 0)) {
    throw std::invalid_argument("RPM cannot come back with that value");
  }
  if (twin) {
    const bool subtract = need < 0;
    if ((magnitude & 0xFF) != 0) {
      record.delta(kRpmSlot, static_cast<uint8_t>(magnitude & 0xFF), subtract);
    }
    if ((magnitude >> 8) != 0) {
      record.delta(kRpmHighSlot, static_cast<uint8_t>(magnitude >> 8), subtract);
    }
  } else {
    record.change_rpm(need);
  }
}

void change_slot(Held& held, RecordSpec& record, int slot, int target) {
  const int change = target - held.row.values[slot];
  if (held.row.is_na(slot) && change == 0) {
    throw std::invalid_argument("slot " + std::to_string(slot) +
                                " cannot come back with the value it had");
  }
  try {
    record.change(slot, change);
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument("slot " + std::to_string(slot) + " cannot change by " +
                                std::to_string(change) + " in one row");
  }
}

}  // namespace

RowValues& RowValues::set(int slot, int value) {
  check_slot(slot);
  values[static_cast<size_t>(slot)] = value;
  not_available &= ~(uint64_t{1} << slot);
  return *this;
}

RowValues& RowValues::na(int slot) {
  check_slot(slot);
  not_available |= uint64_t{1} << slot;
  return *this;
}

RowValues start_values(uint16_t model) {
  RowValues row;
  row.values.fill(kStartValue);
  if (model != kTwinModel) row.values[kHpSlot] = row.values[kRpmHighSlot] = 0;
  return row;
}

bool is_own_slot(int slot, uint16_t model, uint32_t flags) {
  if (slot != kRpmHighSlot) return true;
  return model == kTwinModel && (flags & kRpmFeature) == 0;
}

std::vector<RecordSpec> records_for_rows(uint16_t model, uint32_t flags,
                                         const std::vector<RowValues>& rows) {
  Held held{start_values(model), model, flags, 0};
  const bool rpm_folds = (flags & kRpmFeature) != 0;
  if (rpm_folds && model == kTwinModel) held.rpm_high = kStartValue;
  std::vector<RecordSpec> records;
  int repeats = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RowValues& target = rows[i];
    if (i > 0 && held.same_as(target)) {
      // 255 repeat rows at most; the 256th is a record that changes nothing.
      if (++repeats == 256) {
        records.push_back(RecordSpec{}.repeat(255));
        repeats = 0;
      }
      continue;
    }
    RecordSpec record;
    record.repeat(static_cast<uint8_t>(repeats));
    repeats = 0;
    for (int slot = 0; slot < kValueSlots; ++slot) {
      if (!held.own(slot)) continue;
      if (target.is_na(slot)) {
        if (!held.row.is_na(slot)) record.not_available(slot);
        held.row.na(slot);
        continue;
      }
      if (slot == kRpmSlot && rpm_folds) {
        change_rpm(held, record, target.values[slot], held.row.is_na(slot));
        held.rpm_high = 0;
      } else {
        change_slot(held, record, slot, target.values[slot]);
      }
      held.row.set(slot, target.values[slot]);
    }
    // The decoder folds the high byte into RPM after every record, then clears it: a marked
    // RPM keeps its value.
    if (rpm_folds && held.rpm_high != 0) {
      change_rpm(held, record, held.row.values[kRpmSlot], false);
      held.rpm_high = 0;
    }
    records.push_back(record);
  }
  if (repeats > 0) records.push_back(RecordSpec{}.repeat(static_cast<uint8_t>(repeats - 1)));
  return records;
}

}  // namespace datmend::testdata
