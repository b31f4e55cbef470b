// The running values of one flight. Slot s of `values` holds the value of the column that
// names it (columns/column_table.h); for the twin model a per-engine column's second-engine
// value lies ENGINE_STRIDE slots above the first engine's. All arithmetic wraps modulo 65536.
#ifndef DATMEND_FLIGHT_SAMPLE_RECORD_H_
#define DATMEND_FLIGHT_SAMPLE_RECORD_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "flight/flight_format.h"

namespace datmend {

struct SampleRecord {
  std::array<int16_t, VALUE_SLOTS> values{};
  std::array<int16_t, 2> dif{};  // per engine; dif[1] stays 0 but for the twin model
  std::array<uint8_t, VALUE_SLOTS / 8> na_bits{};  // bit s set: slot s not available
};

// Eight slots side by side in one vector register (a GCC and Clang extension); lane j of
// group g is slot 8 x g + j.
typedef int16_t SlotLanes __attribute__((vector_size(16)));

namespace slot_lanes {

// Entry b: lane j is -1 when bit j of b is set, else 0.
struct ByteMasks {
  std::array<std::array<int16_t, 8>, 256> of_byte{};
};

constexpr ByteMasks make_byte_masks() {
  ByteMasks masks;
  for (int b = 0; b < 256; ++b) {
    for (int j = 0; j < 8; ++j) masks.of_byte[b][j] = ((b >> j) & 1) != 0 ? -1 : 0;
  }
  return masks;
}

inline constexpr ByteMasks BYTE_MASKS = make_byte_masks();

}  // namespace slot_lanes

// Eight bits of a slot mask (the NA bits of eight slots, say) as lanes: -1 where a bit is
// set, 0 elsewhere.
inline SlotLanes lanes_of_bits(uint8_t bits) {
  SlotLanes lanes;
  std::memcpy(&lanes, slot_lanes::BYTE_MASKS.of_byte[bits].data(), sizeof lanes);
  return lanes;
}

// The NA bits of every slot, bit s for slot s.
inline uint64_t na_mask(const SampleRecord& sample) {
  static_assert(VALUE_SLOTS / 8 == sizeof(uint32_t) + sizeof(uint16_t));
  // Two loads joined in a register: six bytes copied into a wider variable go through the
  // stack as two stores and one wide load, which waits for both (a store-forwarding stall).
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t low = 0;
    uint16_t high = 0;
    std::memcpy(&low, sample.na_bits.data(), sizeof low);
    std::memcpy(&high, sample.na_bits.data() + sizeof low, sizeof high);
    return low | uint64_t{high} << 32;
  } else {
    uint64_t na = 0;
    for (size_t i = 0; i < sample.na_bits.size(); ++i) na |= uint64_t{sample.na_bits[i]} << (8 * i);
    return na;
  }
}

// The start state of a flight for `model`: every slot 240, but slots 30 (HP) and 42 (the
// RPM high byte) 0 on single-engine models; dif 0; no NA bit set.
void reset_sample(SampleRecord& sample, uint16_t model);

}  // namespace datmend

#endif  // DATMEND_FLIGHT_SAMPLE_RECORD_H_
