#include "convert/convert_flights.h"

#include <exception>
#include <vector>

#include "convert/flight_outputs.h"
#include "flight/region_walk.h"

namespace datmend {
namespace {

// The regions of the flights that "-f#" selects, in directory order. Every entry is
// checked; the first failure is handed back, to be raised after the flights before it.
std::exception_ptr walk_regions(const FileState& state, const Options& options,
                                std::vector<FlightRegion>* regions) {
  try {
    RegionWalk walk = start_region_walk(state);
    FlightRegion region;
    while (next_region(walk, state, &region)) {
      if (options.only_flight == 0 || options.only_flight == region.flight_number) {
        regions->push_back(region);
      }
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

void convert_flights(const FileState& state, const Options& options, Outputs& outputs) {
  begin_file(outputs, state, options);
  std::vector<FlightRegion> regions;
  const std::exception_ptr walk_error = walk_regions(state, options, &regions);
  if (outputs.threads < 2 || regions.size() < 2) {
    for (const FlightRegion& region : regions) {
      convert_flight(state, region, outputs.flight, outputs.lane);
    }
  } else {
    start_workers(outputs.workers, outputs.threads);
    try {
      deal_flights(outputs.workers, outputs.flight, state, options, regions);
    } catch (...) {
      // Workers already dealt their flights must not read `regions` once they are gone.
      stop_workers(outputs.workers);
      throw;
    }
    write_dealt_flights(outputs.workers, regions.size(), outputs.files);
  }
  if (walk_error) std::rethrow_exception(walk_error);
  end_file(outputs);
}

}  // namespace datmend
