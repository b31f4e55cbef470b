// The file operations of jobs that several threads carry out side by side, handed to one
// writer in the order of the jobs. Each job has a slot: its queued operations, whether it is
// done, and its error. A producer (a thread that runs jobs) queues the operations of the job
// it runs into that job's slot and marks the slot done at its end; the writer takes the
// operations of job 0, then of job 1 and so on, and carries them out, so files are created,
// written and closed in the same order as by one thread running job after job.
//
// Memory is bounded: every byte a producer has queued and the writer has not yet written
// counts against MAX_QUEUED_BYTES, blocks and texts alike; a producer that would go beyond
// waits. It never waits for ever: a producer's queued bytes lie in its own jobs, which come
// no later than the job it runs, and the writer drains the earliest unfinished job.
#ifndef DATMEND_WRITER_JOB_SLOTS_H_
#define DATMEND_WRITER_JOB_SLOTS_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "writer/file_op.h"

namespace datmend {

inline constexpr size_t MAX_QUEUED_BYTES = 4 * BLOCK_BYTES;

// A thread that runs jobs: its queued bytes and the blocks it may fill again. Guarded by the
// slots' mutex.
struct Producer {
  size_t queued_bytes = 0;
  std::vector<std::unique_ptr<char[]>> spare_blocks;
};

struct QueuedOp {
  FileOp op;
  Producer* producer = nullptr;
};

struct JobSlot {
  std::deque<QueuedOp> ops;
  bool done = false;
  std::exception_ptr error;  // the job failed after its operations
};

struct JobSlots {
  std::mutex mutex;
  std::condition_variable job_ready;  // the writer's job has operations or is done
  std::condition_variable room_made;  // queued bytes were written, or the jobs cancelled
  std::vector<JobSlot> slots;
  bool cancelled = false;
};

// Thrown to a producer whose jobs were cancelled: the job is abandoned.
struct JobsCancelled {};

// Empty slots for `count` jobs, before any producer starts on them.
void start_jobs(JobSlots& jobs, size_t count);

// The producer's side.

// A block for output bytes, from the producer's spares when it has one.
std::unique_ptr<char[]> take_block(JobSlots& jobs, Producer& producer);

// Queues an operation of job `job`, first waiting while the producer's queued bytes would
// go beyond the bound. Throws JobsCancelled once the jobs are cancelled.
void queue_op(JobSlots& jobs, size_t job, Producer& producer, FileOp op);

// Job `job` has queued its last operation; `error`, when set, is what it failed with.
// Allocates nothing and never throws.
void finish_job(JobSlots& jobs, size_t job, std::exception_ptr error) noexcept;

// The writer's side.

// The next operation of job `job`, waiting for it; false once the job is done and every
// operation of it taken.
bool next_op(JobSlots& jobs, size_t job, QueuedOp* queued);

// The writer is done with an operation: its bytes no longer count and its block goes back to
// its producer.
void op_written(JobSlots& jobs, QueuedOp& queued);

// The error that job `job`, which is done, failed with.
std::exception_ptr job_error(JobSlots& jobs, size_t job);

// Stops every job for good: producers get JobsCancelled, queued operations are dropped.
void cancel_jobs(JobSlots& jobs);

}  // namespace datmend

#endif  // DATMEND_WRITER_JOB_SLOTS_H_
