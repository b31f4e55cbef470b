// The last rows of a flight that were not repeats, kept whole in a ring, for the findings
// that look back: the cooling windows and a mixture sweep in progress. A repeat row is its
// row's until the next row kept, so a kept row stands for every row from its own to the
// next one's. The ring's size is fixed when a flight begins.
#ifndef DATMEND_SUMMARY_RECENT_ROWS_H_
#define DATMEND_SUMMARY_RECENT_ROWS_H_

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "flight/flight_format.h"
#include "flight/sample_record.h"

namespace datmend {

// 128 bytes, so that finding a kept row is a shift.
struct alignas(128) RecentRow {
  std::array<int16_t, VALUE_SLOTS> values{};
  uint64_t na = 0;   // bit s: slot s "NA"
  uint32_t row = 0;  // counted from the flight's first row, 0
};

struct RecentRows {
  std::vector<RecentRow> ring;
  uint32_t mask = 0;
  uint32_t taken = 0;  // rows kept so far; row k lies in ring[k & mask]
};

// Starts a flight whose findings look back over at most `rows` kept rows.
inline void begin_recent_rows(RecentRows& recent, uint32_t rows) {
  const uint32_t size = std::bit_ceil(rows);
  recent.ring.resize(size);
  recent.mask = size - 1;
  recent.taken = 0;
}

inline const RecentRow& recent_row(const RecentRows& recent, uint32_t k) {
  return recent.ring[k & recent.mask];
}

inline void keep_row(RecentRows& recent, const SampleRecord& sample, uint64_t na, uint32_t row) {
  RecentRow& kept = recent.ring[recent.taken++ & recent.mask];
  kept.row = row;
  kept.na = na;
  std::memcpy(kept.values.data(), sample.values.data(), sizeof kept.values);
}

}  // namespace datmend

#endif  // DATMEND_SUMMARY_RECENT_ROWS_H_
