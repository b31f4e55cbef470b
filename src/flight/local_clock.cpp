/*
 * Gives local times of day for row times by windows of one hour of calendar time. start_window
 * asks the platform for the zone's offset at both ends of a window and marks it uniform only when
 * both conversions succeed and agree, caching the local second of day of its first second. The
 * inline local_time_of_day then adds elapsed seconds to that cache, and local_time_of_day_afresh
 * rebuilds the window when a time falls outside it, or converts each time on its own in a window
 * that is not uniform.
 */
#include "flight/local_clock.h"

#include <cstdint>
#include <optional>

#include "base/civil_time.h"
#include "platform/platform.h"

namespace datmend {
namespace {

constexpr int64_t WINDOW_SECONDS = 3600;

// The local second of the day of `calendar_time` under the offset `offset`.
uint32_t second_of_day(int64_t calendar_time, int32_t offset) {
  // C++ % keeps the dividend's sign, so -100 with offset 0 gives -100 here and 86300 after the
  // next line; reducing before adding the offset keeps the sum from overflowing.
  int64_t second = (calendar_time % DAY_SECONDS + offset) % DAY_SECONDS;
  if (second < 0) second += DAY_SECONDS;
  return static_cast<uint32_t>(second);
}

void start_window(LocalClock& clock, int64_t first) {
  clock.valid = true;
  clock.window_first = first;
  // Saturates at INT64_MAX so a time near the top cannot overflow the window's end.
  clock.window_last =
      first <= INT64_MAX - (WINDOW_SECONDS - 1) ? first + (WINDOW_SECONDS - 1) : INT64_MAX;
  const std::optional<int32_t> at_first = platform::utc_offset(first);
  const std::optional<int32_t> at_last = platform::utc_offset(clock.window_last);
  // A failed conversion at either end makes the window non-uniform, sending every row to the
  // per-row path.
  clock.uniform = at_first && at_last && *at_first == *at_last;
  if (clock.uniform) {
    clock.first_second_of_day = second_of_day(first, *at_first);
    clock.offset = *at_first;
  }
}

}  // namespace

bool local_time_of_day_afresh(LocalClock& clock, int64_t calendar_time, TimeOfDay* time_of_day) {
  if (!clock.valid || calendar_time < clock.window_first || calendar_time > clock.window_last) {
    start_window(clock, calendar_time);
  }
  if (clock.uniform) return local_time_of_day(clock, calendar_time, time_of_day);
  // The offset changes inside this window: each row is converted on its own.
  const std::optional<int32_t> offset = platform::utc_offset(calendar_time);
  if (!offset) return false;
  const uint32_t second = second_of_day(calendar_time, *offset);
  *time_of_day = {static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60), *offset};
  return true;
}

}  // namespace datmend
