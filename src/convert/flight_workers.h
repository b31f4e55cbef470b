// Threads that convert the flights of a data file ahead of the writer. Flight k of the
// file's list goes to worker k mod N, which reads it and formats every output into the
// file operations of its own lane; the writer takes the lanes' operations flight by flight
// in list order and carries them out, so files are created, written and closed in the same
// order as by one thread. A worker that runs ahead waits once its lane's blocks are out
// (writer/op_lane.h). The workers are kept from file to file and stopped by stop_workers.
#ifndef DATMEND_CONVERT_FLIGHT_WORKERS_H_
#define DATMEND_CONVERT_FLIGHT_WORKERS_H_

#include <cstddef>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "base/options.h"
#include "convert/flight_outputs.h"
#include "flight/region_walk.h"
#include "header/file_state.h"
#include "writer/op_lane.h"

namespace datmend {

// The flights of one data file, of which a worker converts every `step`-th from `next`.
struct FlightJob {
  const FileState* state = nullptr;
  std::span<const FlightRegion> regions;
  size_t next = 0;
  size_t step = 1;
};

struct FlightWorker {
  OpLane lane;  // its mutex guards `job`, `idle` and `quit` too
  FlightJob job;
  // Used by the worker's thread; by the writer only while the worker is idle.
  FlightOutputs outputs;
  bool idle = false;  // waiting for a flight, holding nothing of the data file
  bool quit = false;
  std::thread thread;
};

struct FlightWorkers {
  std::vector<std::unique_ptr<FlightWorker>> list;
  ~FlightWorkers();
};

// The threads that convert flights: the CPUs this process may use, at most 4.
unsigned default_thread_count();

// Makes sure that exactly `count` workers run.
void start_workers(FlightWorkers& workers, size_t count);

// Hands the workers the flights of `regions`, which must outlive their conversion, after
// each worker is idle; the workers' outputs begin the file like `settings`.
void deal_flights(FlightWorkers& workers, const FlightOutputs& settings, const FileState& state,
                  const Options& options, std::span<const FlightRegion> regions);

// Carries out the operations of the `count` flights dealt, in order, on `files`; throws the
// first failure, whether a flight's (kFail) or the writer's own.
void write_dealt_flights(FlightWorkers& workers, size_t count, FileWriter& files);

// Stops and joins every worker; operations not yet carried out are dropped.
void stop_workers(FlightWorkers& workers);

}  // namespace datmend

#endif  // DATMEND_CONVERT_FLIGHT_WORKERS_H_
