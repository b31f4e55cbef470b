// The limits against which a flight's engine-health findings are judged. Temperatures are in
// the engine's degrees (F in every file), rates in tenths of a degree per minute and fuel
// flows in tenths of a gallon per hour, as the CSV file prints them. Engines and owners
// differ, so the limits travel in a HealthLimits value; these are its defaults.
#ifndef DATMEND_SUMMARY_HEALTH_LIMITS_H_
#define DATMEND_SUMMARY_HEALTH_LIMITS_H_

#include <cstdint>

namespace datmend {

inline constexpr int32_t CHT_LIMIT = 400;           // a cylinder head at or above it
inline constexpr int32_t OIL_LIMIT = 245;           // oil at or above it
inline constexpr int32_t COOLING_LIMIT = 600;       // a CHT falling 60.0 F/min or faster
inline constexpr int32_t GAMI_SPREAD_LIMIT = 10;    // cylinders peaking more than 1.0 GPH apart
inline constexpr int32_t EXHAUST_JUMP_LIMIT = 500;  // E, T1, T2 between two rows
inline constexpr int32_t PROBE_JUMP_LIMIT = 150;    // C, OIL, CDT, IAT between two rows

struct HealthLimits {
  int32_t cht = CHT_LIMIT;
  int32_t oil = OIL_LIMIT;
  int32_t cooling = COOLING_LIMIT;          // tenths of F per minute
  int32_t gami_spread = GAMI_SPREAD_LIMIT;  // tenths of GPH
  int32_t exhaust_jump = EXHAUST_JUMP_LIMIT;
  int32_t probe_jump = PROBE_JUMP_LIMIT;
};

}  // namespace datmend

#endif  // DATMEND_SUMMARY_HEALTH_LIMITS_H_
