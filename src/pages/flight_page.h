// The chart page of one flight: FLIGHT_PAGE_HEAD, the flight's data as one JSON object, and
// FLIGHT_PAGE_TAIL. The keys are those that pages/common.js lists. Formatting only: the
// bytes go into memory, and the caller writes them.
#ifndef DATMEND_PAGES_FLIGHT_PAGE_H_
#define DATMEND_PAGES_FLIGHT_PAGE_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/chart_data.h"

namespace datmend {

// From `at` seconds after the start on, the rows' local times have the offset `utc_offset`
// (seconds east of UTC): a daylight-saving change inside the flight.
struct OffsetChange {
  int64_t at = 0;
  int32_t utc_offset = 0;
};

struct FlightPageFacts {
  uint16_t flight_number = 0;
  std::string_view aircraft;
  uint16_t model = 0;
  uint16_t firmware = 0;
  bool oat_fahrenheit = false;
  bool fuel_flow = false;  // the flight records fuel flow in gallons per hour
  uint16_t interval = 0;
  // The start: local date "YYYY-MM-DD", time "HH:MM:SS" and offset "+HH:MM" (empty when
  // the system has no local time for it).
  std::string_view date;
  std::string_view start;
  std::string_view utc_offset;
  int64_t duration = 0;  // seconds from the start to the last row
  // The figures of the flight as a JSON object, or empty.
  std::string_view figures;
  std::span<const std::string> columns;  // the data columns' names, in CSV order
  std::span<const OffsetChange> offset_changes;
  std::string_view flights_page;  // file name of the page of the file's flights
  int64_t first_row_seconds = 0;  // the first row's time from the start
};

// "+HH:MM" or "-HH:MM" of an offset in seconds east of UTC.
void append_utc_offset(std::string& out, int32_t seconds);

// Appends the flight's JSON object.
void append_flight_json(std::string& out, const FlightPageFacts& facts, const ChartData& chart);

}  // namespace datmend

#endif  // DATMEND_PAGES_FLIGHT_PAGE_H_
