// Flights described row by row: the values every row should show, turned into the data
// records that make the reader give exactly those rows. Rows equal to the one before become
// repeat counts, as the instrument writes them.
#ifndef DATMEND_TESTS_SUPPORT_DATA_BUILDER_ROWS_H_
#define DATMEND_TESTS_SUPPORT_DATA_BUILDER_ROWS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "support/data_builder.h"

namespace datmend::testdata {

inline constexpr int kValueSlots = 48;
inline constexpr int kRpmSlot = 41;
inline constexpr int kRpmHighSlot = 42;
inline constexpr uint32_t kRpmFeature = 1u << 26;

// The values of one row as the reader holds them: slot s of SampleRecord::values, and the
// slots marked not available. A not-available slot's value is not looked at.
struct RowValues {
  std::array<int, kValueSlots> values{};
  uint64_t not_available = 0;  // bit s: slot s "NA"

  RowValues& set(int slot, int value);  // also makes the slot available
  RowValues& na(int slot);
  bool is_na(int slot) const { return ((not_available >> slot) & 1) != 0; }
};

// The values before a flight's first record: every slot 240, but slots 30 and 42 0 on
// single-engine models.
RowValues start_values(uint16_t model);

// Whether the reader holds slot `slot` as a value of its own: not the RPM high byte (slot 42
// on single-engine models, and on the twin with feature bit 26, where it folds into RPM).
bool is_own_slot(int slot, uint16_t model, uint32_t flags);

// The records that make a flight of `model`, whose header has the feature flags `flags`,
// give `rows` in order. The first row is always a record; a row equal to the one before (its
// available slots' values and its NA marks; not-own slots aside) is a repeat. Each record
// carries the change from the row before: in slots 0-7 and 24-31 any change, in the RPM slot
// 41 with feature bit 26 any value 0-65535, elsewhere at most 255 either way. A slot that
// becomes available again must come back with a value other than the one it had, since
// only a change clears the mark. Throws std::invalid_argument for a row it cannot make.
std::vector<RecordSpec> records_for_rows(uint16_t model, uint32_t flags,
                                         const std::vector<RowValues>& rows);

}  // namespace datmend::testdata

#endif  // DATMEND_TESTS_SUPPORT_DATA_BUILDER_ROWS_H_
