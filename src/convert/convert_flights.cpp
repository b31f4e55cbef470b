#include "convert/convert_flights.h"

#include "flight/flight_reader.h"
#include "flight/region_walk.h"

namespace datmend {
namespace {

void convert_flight(const FileState& state, const FlightRegion& region, Outputs& outputs) {
  FlightReader reader;
  open_flight(reader, state, region);
  begin_flight(outputs, state, reader);
  FlightRow row;
  while (read_row(reader, &row)) write_row(outputs, row);
  end_flight(outputs, reader);
}

}  // namespace

void convert_flights(const FileState& state, const Options& options, Outputs& outputs) {
  begin_file(outputs, state, options);
  RegionWalk walk = start_region_walk(state);
  FlightRegion region;
  while (next_region(walk, state, &region)) {
    if (options.only_flight == 0 || options.only_flight == region.flight_number) {
      convert_flight(state, region, outputs);
    }
  }
  end_file(outputs);
}

}  // namespace datmend
