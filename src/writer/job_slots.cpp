/*
 * Keeps, under one mutex, each job's queued operations and each producer's queued bytes and spare
 * blocks. Producers wait on room_made in queue_op until their bytes fit. The writer waits on
 * job_ready in next_op for the job it drains. op_written and cancel_jobs hand bytes and blocks
 * back through release_locked, then wake every waiting producer.
 */
#include "writer/job_slots.h"

#include <utility>

namespace datmend {
namespace {

// Needs the mutex held; subtracts the same op_bytes that queue_op added and returns the block to
// the producer that queued it.
void release_locked(QueuedOp& queued) {
  queued.producer->queued_bytes -= op_bytes(queued.op);
  if (queued.op.block) queued.producer->spare_blocks.push_back(std::move(queued.op.block));
}

}  // namespace

void start_jobs(JobSlots& jobs, size_t count) {
  std::lock_guard lock(jobs.mutex);
  jobs.slots = std::vector<JobSlot>(count);
  jobs.cancelled = false;
}

std::unique_ptr<char[]> take_block(JobSlots& jobs, Producer& producer) {
  {
    std::lock_guard lock(jobs.mutex);
    if (jobs.cancelled) throw JobsCancelled{};
    if (!producer.spare_blocks.empty()) {
      std::unique_ptr<char[]> block = std::move(producer.spare_blocks.back());
      producer.spare_blocks.pop_back();
      return block;
    }
  }
  // Left uninitialised: only the pages that a run fills count towards its memory.
  return std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
}

void queue_op(JobSlots& jobs, size_t job, Producer& producer, FileOp op) {
  // Measured before `op` is moved into the slot, so the same size is later subtracted.
  const size_t bytes = op_bytes(op);
  std::unique_lock lock(jobs.mutex);
  // A producer with nothing queued always goes ahead, so one operation larger than the bound still
  // passes. Example: three block operations without text (786432 bytes) and a fourth of 262144 fit
  // exactly at 1048576; a fifth waits for op_written.
  jobs.room_made.wait(lock, [&] {
    return jobs.cancelled || producer.queued_bytes == 0 ||
           producer.queued_bytes + bytes <= MAX_QUEUED_BYTES;
  });
  if (jobs.cancelled) throw JobsCancelled{};
  jobs.slots[job].ops.push_back({std::move(op), &producer});
  producer.queued_bytes += bytes;
  jobs.job_ready.notify_one();
}

void finish_job(JobSlots& jobs, size_t job, std::exception_ptr error) noexcept {
  std::lock_guard lock(jobs.mutex);
  JobSlot& slot = jobs.slots[job];
  // Operations queued before this stay in the slot; next_op hands them out before it reports the
  // job finished.
  slot.done = true;
  slot.error = std::move(error);
  jobs.job_ready.notify_one();
}

bool next_op(JobSlots& jobs, size_t job, QueuedOp* queued) {
  std::unique_lock lock(jobs.mutex);
  JobSlot& slot = jobs.slots[job];
  jobs.job_ready.wait(lock, [&] { return !slot.ops.empty() || slot.done; });
  if (slot.ops.empty()) return false;
  *queued = std::move(slot.ops.front());
  slot.ops.pop_front();
  return true;
}

void op_written(JobSlots& jobs, QueuedOp& queued) {
  std::lock_guard lock(jobs.mutex);
  release_locked(queued);
  // Every waiting producer rechecks its own bytes; only the producer of this operation has fewer
  // now.
  jobs.room_made.notify_all();
}

std::exception_ptr job_error(JobSlots& jobs, size_t job) {
  std::lock_guard lock(jobs.mutex);
  return jobs.slots[job].error;
}

void cancel_jobs(JobSlots& jobs) {
  std::lock_guard lock(jobs.mutex);
  jobs.cancelled = true;
  for (JobSlot& slot : jobs.slots) {
    // Dropped operations give back their bytes and blocks, so none count against a producer
    // afterwards.
    for (QueuedOp& queued : slot.ops) release_locked(queued);
    slot.ops.clear();
  }
  jobs.room_made.notify_all();
}

}  // namespace datmend
