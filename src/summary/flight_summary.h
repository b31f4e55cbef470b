// The facts and figures of one converted flight, as one plain record: what the flight log
// prints as a CSV line and the pages as JSON. Every figure comes from the values that the
// flight's data rows print, in the same units; a figure without columns or values is empty.
// The keys that name the parts are listed in summary_keys.def; summary_value is the one
// place that maps a key to its part.
#ifndef DATMEND_SUMMARY_FLIGHT_SUMMARY_H_
#define DATMEND_SUMMARY_FLIGHT_SUMMARY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "flight/flight_reader.h"
#include "summary/file_facts.h"
#include "summary/flight_figures.h"
#include "summary/summary_keys.h"

namespace datmend {

// A column's highest value in a flight: "E3", "C1", "LE3" and so on.
struct ColumnPeak {
  char column[4] = {};  // the column's name, NUL-terminated
  int16_t value = 0;
};

// Two engines of nine EGT and nine CHT columns at most.
inline constexpr size_t MAX_PEAKS = 36;

struct FlightSummary {
  // The data file.
  std::string file;  // its name and extension
  std::string aircraft;
  uint16_t model = 0;
  uint16_t firmware = 0;

  // The flight.
  uint16_t flight = 0;
  uint16_t recorded_date = 0;  // the flight header's packed start date and time
  uint16_t recorded_time = 0;
  int64_t start = 0;  // seconds since 1970, UTC
  // The start in the local zone; the texts are empty when the system has no local time.
  std::string local_date;   // "YYYY-MM-DD"
  std::string local_start;  // "HH:MM:SS"
  std::string utc_offset;   // "+HH:MM"
  int32_t utc_offset_seconds = 0;
  std::string start_utc;  // "YYYY-MM-DDTHH:MM:SSZ"
  int64_t duration = 0;   // seconds from the start to the last row; 0 without rows
  uint16_t interval = 0;  // seconds between rows, after correction
  uint32_t rows = 0;
  bool oat_fahrenheit = false;
  bool fuel_flow = false;  // the flight records fuel flow in gallons per hour

  // Figures; tenths for BAT, FF, fuel used and MAP.
  std::optional<int32_t> egt_max;
  std::string egt_max_at;  // the column where the highest value first occurs
  std::optional<int32_t> cht_max;
  std::string cht_max_at;
  std::optional<int32_t> dif_max;
  std::optional<int32_t> oil_min, oil_max;
  std::optional<int32_t> oat_min, oat_max;
  std::optional<int32_t> bat_min, bat_max;
  std::optional<int32_t> ff_max;
  std::optional<int32_t> fuel_used;
  std::optional<int32_t> rpm_max;
  std::optional<int32_t> map_max;
  uint32_t marks = 0;
  uint64_t na_fields = 0;

  // Engine-health figures, empty where they were not found; tenths for the cooling rate
  // (degrees per minute) and the GAMI spread (GPH).
  std::optional<int32_t> cht_spread_max;
  std::optional<int64_t> cht_over_s;
  std::optional<int64_t> oil_over_s;
  std::optional<int32_t> cht_cool_max;
  std::string cht_cool_at;  // the column of the fastest cooling
  std::optional<int32_t> sweeps;
  std::optional<int32_t> gami_spread;
  std::string probes;  // the columns with probe faults, space-separated

  // Not among the log's columns, which are the same for every instrument: the number of
  // findings that cross their limits, and the highest value of each EGT and CHT column that
  // had one, in column order.
  uint32_t finding_count = 0;
  std::array<ColumnPeak, MAX_PEAKS> peaks{};
  uint8_t peak_count = 0;
};

// After the flight's last row: fills `summary` from the file's facts, the flight as the
// reader read it and the figures gathered from its rows (which this finishes).
void summarize_flight(const FileFacts& facts, const FlightReader& reader, FlightFigures& figures,
                      FlightSummary* summary);

// Fills the texts of summary.start: the local date, time and offset from the time zone
// (left empty when the system has no local time for it) and the start in UTC.
void describe_start(FlightSummary& summary);

// One part of a summary: nothing, a number (in tenths for a TENTHS key) or a text that
// lives as long as the summary.
struct SummaryValue {
  enum class Type : uint8_t { kEmpty, kNumber, kText };
  Type type = Type::kEmpty;
  int64_t number = 0;
  std::string_view text;
};

SummaryValue summary_value(const FlightSummary& summary, SummaryKey key);

}  // namespace datmend

#endif  // DATMEND_SUMMARY_FLIGHT_SUMMARY_H_
