#include "convert/flight_workers.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/platform.h"
#include "writer/file_writer.h"

namespace datmend {
namespace {

constexpr unsigned MAX_THREADS = 4;

void work(FlightWorker& worker) {
  for (;;) {
    FlightRegion region;
    const FileState* state = nullptr;
    {
      std::unique_lock lock(worker.lane.mutex);
      worker.idle = true;
      worker.lane.changed.notify_all();
      worker.lane.changed.wait(
          lock, [&] { return worker.quit || worker.job.next < worker.job.regions.size(); });
      if (worker.quit) return;
      worker.idle = false;
      region = worker.job.regions[worker.job.next];
      state = worker.job.state;
      worker.job.next += worker.job.step;
    }
    try {
      convert_flight(*state, region, worker.outputs, worker.lane);
    } catch (const LaneClosed&) {
      // The writer stopped; quit follows.
    }
  }
}

void write_flight(OpLane& lane, FileWriter& files) {
  for (;;) {
    FileOp op = receive_op(lane);
    apply_file_op(files, op);
    if (op.step == FileStep::kFlightEnd) return;
    give_back_block(lane, std::move(op.block));
  }
}

}  // namespace

FlightWorkers::~FlightWorkers() { stop_workers(*this); }

unsigned default_thread_count() {
  return std::clamp(platform::usable_cpu_count(), 1u, MAX_THREADS);
}

void start_workers(FlightWorkers& workers, size_t count) {
  if (workers.list.size() == count) return;
  stop_workers(workers);
  for (size_t i = 0; i < count; ++i) {
    workers.list.push_back(std::make_unique<FlightWorker>());
    FlightWorker& worker = *workers.list.back();
    worker.thread = std::thread(work, std::ref(worker));
  }
}

void deal_flights(FlightWorkers& workers, const FlightOutputs& settings, const FileState& state,
                  const Options& options, std::span<const FlightRegion> regions) {
  for (size_t i = 0; i < workers.list.size(); ++i) {
    FlightWorker& worker = *workers.list[i];
    std::unique_lock lock(worker.lane.mutex);
    worker.lane.changed.wait(lock, [&] { return worker.idle; });
    begin_file(worker.outputs, settings, worker.lane, state, options);
    worker.job = {&state, regions, i, workers.list.size()};
    worker.lane.changed.notify_all();
  }
}

void write_dealt_flights(FlightWorkers& workers, size_t count, FileWriter& files) {
  try {
    for (size_t k = 0; k < count; ++k) {
      write_flight(workers.list[k % workers.list.size()]->lane, files);
    }
  } catch (...) {
    // No worker may go on reading the file or formatting after the run ends.
    stop_workers(workers);
    throw;
  }
}

void stop_workers(FlightWorkers& workers) {
  for (const std::unique_ptr<FlightWorker>& worker : workers.list) {
    {
      std::lock_guard lock(worker->lane.mutex);
      worker->quit = true;
    }
    close_lane(worker->lane);
  }
  for (const std::unique_ptr<FlightWorker>& worker : workers.list) worker->thread.join();
  workers.list.clear();
}

}  // namespace datmend
