#include "convert/convert_flights.h"

#include <exception>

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

bool worth_workers(Conversion& conversion, const std::vector<FlightRegion>& regions) {
  if (regions.size() < 2) return false;
  size_t bytes = 0;
  for (const FlightRegion& region : regions) bytes += region.size;
  if (bytes < conversion.small_file_bytes) return false;
  if (conversion.threads == 0) conversion.threads = default_thread_count();
  return conversion.threads >= 2;
}

void convert_here(Conversion& c, const FileState& state, const Options& options,
                  const std::vector<FlightRegion>& regions) {
  begin_file(c.flight, c.facts, options, c.settings, c.direct);
  c.summaries.resize(1);
  for (const FlightRegion& region : regions) {
    convert_flight(c.flight, state, region, &c.summaries[0]);
    add_flight(c.file, c.summaries[0]);
  }
}

void stop_flights(Conversion& c) {
  withdraw_flights(c.workers);
  cancel_jobs(c.jobs);
  wait_until_idle(c.workers);
}

// The workers convert, this thread carries out each flight's file operations in order.
void convert_on_workers(Conversion& c, const FileState& state, const Options& options,
                        const std::vector<FlightRegion>& regions) {
  c.summaries.resize(regions.size());
  start_jobs(c.jobs, regions.size());
  post_flights(c.workers, {&state, &c.facts, &options, &c.settings, regions, c.summaries, &c.jobs});
  try {
    for (size_t k = 0; k < regions.size(); ++k) {
      QueuedOp queued;
      while (next_op(c.jobs, k, &queued)) {
        apply_file_op(c.writer, queued.op);
        op_written(c.jobs, queued);
      }
      if (const std::exception_ptr error = job_error(c.jobs, k)) std::rethrow_exception(error);
      add_flight(c.file, c.summaries[k]);
    }
  } catch (...) {
    // No worker may go on reading the file or formatting once the conversion has failed.
    stop_flights(c);
    throw;
  }
  wait_until_idle(c.workers);
}

}  // namespace

void convert_flights(Conversion& c, const FileState& state, const Options& options) {
  c.direct.writer = &c.writer;
  build_file_facts(c.facts, state, options);
  std::vector<FlightRegion> regions;
  const std::exception_ptr walk_error = walk_regions(state, options, &regions);
  // A selection that names no flight of the file leaves its log and page of flights as
  // they were.
  const bool whole_file_outputs = options.only_flight == 0 || !regions.empty();
  if (whole_file_outputs) begin_file(c.file, c.facts, options, c.settings, c.direct);
  if (worth_workers(c, regions) && start_workers(c.workers, c.threads) > 0) {
    convert_on_workers(c, state, options, regions);
  } else {
    convert_here(c, state, options, regions);
  }
  if (walk_error) std::rethrow_exception(walk_error);
  if (whole_file_outputs) end_file(c.file);
}

void end_run(Conversion& c) {
  c.direct.writer = &c.writer;
  end_run(c.file, c.settings, c.direct);
}

void finish_after_error(Conversion& c) noexcept {
  stop_flights(c);
  finish_after_error(c.flight);
  finish_after_error(c.file);
  finish_after_error(c.writer);
}

}  // namespace datmend
