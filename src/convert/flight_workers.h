// Threads that convert the flights of a data file ahead of the thread that writes the files.
// A worker that is free takes the next flight of the file, converts it through its own
// FlightOutputs into the flight's job slot (writer/job_slots.h) and stores the flight's
// summary; the writing thread carries out the slots' operations in the flights' order. The
// workers are kept from file to file.
//
// Control and data are apart: the pool's mutex guards which flights are handed out and who
// is busy; the job slots have their own.
#ifndef DATMEND_CONVERT_FLIGHT_WORKERS_H_
#define DATMEND_CONVERT_FLIGHT_WORKERS_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/options.h"
#include "base/run_settings.h"
#include "convert/flight_outputs.h"
#include "flight/region_walk.h"
#include "header/file_state.h"
#include "summary/file_facts.h"
#include "summary/flight_summary.h"
#include "writer/job_slots.h"
#include "writer/op_sink.h"

namespace datmend {

// The flights of one data file and where their results go; all of it outlives the flights'
// conversion.
struct FlightJob {
  const FileState* state = nullptr;
  const FileFacts* facts = nullptr;
  const Options* options = nullptr;
  const RunSettings* settings = nullptr;
  std::span<const FlightRegion> regions;
  std::span<FlightSummary> summaries;  // one per region
  JobSlots* slots = nullptr;
};

struct FlightWorker {
  OpSink sink;  // queued into the job slots
  FlightOutputs outputs;
  uint64_t file = 0;  // the generation of the file its outputs have begun
  std::jthread thread;
};

struct WorkerPool {
  std::mutex mutex;
  std::condition_variable flights_posted;  // workers wait: a flight to take, or stop
  std::condition_variable all_idle;        // the writer waits: no worker holds a flight
  FlightJob job;
  uint64_t generation = 0;  // counts the files posted
  size_t next_flight = 0;
  size_t busy = 0;  // workers converting a flight
  std::vector<std::unique_ptr<FlightWorker>> workers;
  ~WorkerPool();
};

// The threads that convert flights: the CPUs this process may use, at most 4.
unsigned default_thread_count();

// Makes `count` workers run, as far as the system lets threads start; returns how many run.
size_t start_workers(WorkerPool& pool, size_t count);

// Hands the workers the flights of `job`.
void post_flights(WorkerPool& pool, const FlightJob& job);

// No flight not yet taken is handed out any more.
void withdraw_flights(WorkerPool& pool);

// Waits until no worker converts a flight of the file posted last.
void wait_until_idle(WorkerPool& pool);

// Stops and joins every worker.
void stop_workers(WorkerPool& pool);

}  // namespace datmend

#endif  // DATMEND_CONVERT_FLIGHT_WORKERS_H_
