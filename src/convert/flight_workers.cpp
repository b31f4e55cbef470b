#include "convert/flight_workers.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace datmend {
namespace {

constexpr unsigned MAX_THREADS = 4;

// Converts flight `index` of `job` into its slot. Every failure of the flight, whatever it
// is, goes to the slot for the writer to raise; nothing escapes the thread.
void run_flight(FlightWorker& worker, const FlightJob& job, size_t index, bool new_file) {
  worker.sink.job = index;
  std::exception_ptr error;
  try {
    if (new_file) {
      worker.sink.jobs = job.slots;
      begin_file(worker.outputs, *job.facts, *job.options, *job.settings, worker.sink);
    }
    convert_flight(worker.outputs, *job.state, job.regions[index], &job.summaries[index]);
  } catch (const JobsCancelled&) {
    // The writer takes no more operations: the flight is dropped without any.
    abandon_flight(worker.outputs);
    return;
  } catch (...) {
    // No allocation from here on: memory may be what ran out.
    error = std::current_exception();
    finish_after_error(worker.outputs);
  }
  finish_job(*job.slots, index, std::move(error));
}

void work(std::stop_token stop, WorkerPool& pool, FlightWorker& worker) {
  for (;;) {
    FlightJob job;
    size_t index = 0;
    bool new_file = false;
    {
      std::unique_lock lock(pool.mutex);
      pool.flights_posted.wait(lock, [&] {
        return stop.stop_requested() || pool.next_flight < pool.job.regions.size();
      });
      if (stop.stop_requested()) return;
      job = pool.job;
      index = pool.next_flight++;
      new_file = worker.file != pool.generation;
      worker.file = pool.generation;
      ++pool.busy;
    }
    run_flight(worker, job, index, new_file);
    {
      std::lock_guard lock(pool.mutex);
      if (--pool.busy == 0) pool.all_idle.notify_all();
    }
  }
}

}  // namespace

WorkerPool::~WorkerPool() { stop_workers(*this); }

unsigned default_thread_count() {
  return std::clamp(platform::usable_cpu_count(), 1u, MAX_THREADS);
}

size_t start_workers(WorkerPool& pool, size_t count) {
  while (pool.workers.size() < count) {
    auto worker = std::make_unique<FlightWorker>();
    try {
      worker->thread = std::jthread(work, std::ref(pool), std::ref(*worker));
    } catch (const std::system_error&) {
      break;  // the system lets no more threads start: fewer workers
    }
    pool.workers.push_back(std::move(worker));
  }
  return pool.workers.size();
}

void post_flights(WorkerPool& pool, const FlightJob& job) {
  std::lock_guard lock(pool.mutex);
  pool.job = job;
  ++pool.generation;
  pool.next_flight = 0;
  pool.flights_posted.notify_all();
}

void withdraw_flights(WorkerPool& pool) {
  std::lock_guard lock(pool.mutex);
  pool.next_flight = pool.job.regions.size();
}

void wait_until_idle(WorkerPool& pool) {
  std::unique_lock lock(pool.mutex);
  pool.all_idle.wait(lock, [&] { return pool.busy == 0; });
}

void stop_workers(WorkerPool& pool) {
  {
    // Under the pool's lock, so that no worker misses the notification between its test of
    // the stop and its wait.
    std::lock_guard lock(pool.mutex);
    for (const std::unique_ptr<FlightWorker>& worker : pool.workers) worker->thread.request_stop();
    pool.flights_posted.notify_all();
  }
  for (const std::unique_ptr<FlightWorker>& worker : pool.workers) worker->thread.join();
  pool.workers.clear();
  pool.job = FlightJob{};
  pool.busy = 0;
}

}  // namespace datmend
