// A data file of one flight, built from its rows with the test-data builder and read back
// through the flight reader, as the conversion reads it. Header-only.
#ifndef DATMEND_TESTS_SUPPORT_BUILT_FLIGHT_H_
#define DATMEND_TESTS_SUPPORT_BUILT_FLIGHT_H_

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "flight/flight_reader.h"
#include "flight/region_walk.h"
#include "header/file_state.h"
#include "header/header_reader.h"
#include "support/data_builder.h"
#include "support/data_builder_rows.h"
#include "support/loaded_file.h"

namespace datmend::testing {

struct FlightOfRows {
  uint16_t model = 700;
  uint32_t flags = 0;  // in "$C" and in the flight header
  uint16_t interval = 6;
  std::vector<testdata::RowValues> rows;
};

// Builds the file of `flight`, loads it into `state` and opens its flight in `reader`; the
// caller then reads the rows with read_row. The start is 2024-06-01 10:00:00.
inline void open_built_flight(const FlightOfRows& flight, FileState& state, FlightReader& reader) {
  testdata::FlightSpec spec;
  spec.flags = flight.flags;
  spec.interval = flight.interval;
  spec.date = testdata::pack_date(24, 6, 1);
  spec.time = testdata::pack_time(10, 0, 0);
  spec.records = testdata::records_for_rows(flight.model, flight.flags, flight.rows);
  testdata::DataFileSpec file;
  file.model = flight.model;
  file.feature_flags = flight.flags;
  file.flights = {spec};
  load_bytes(state, testdata::build_bytes(file));
  parse_header_records(state);
  RegionWalk walk = start_region_walk(state);
  FlightRegion region;
  if (!next_region(walk, state, &region)) throw std::logic_error("no flight in the built file");
  open_flight(reader, state, region);
}

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_BUILT_FLIGHT_H_
