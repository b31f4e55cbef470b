#include "writer/job_slots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace datmend {
namespace {

FileOp text_op(const std::string& text) {
  FileOp op;
  op.text = text;
  return op;
}

// Takes every operation of `jobs` jobs in order, as the writer does; their texts, and each
// job's end marked "|".
std::string drain(JobSlots& slots, size_t jobs) {
  std::string seen;
  for (size_t job = 0; job < jobs; ++job) {
    QueuedOp queued;
    while (next_op(slots, job, &queued)) {
      seen += queued.op.text;
      op_written(slots, queued);
    }
    seen += '|';
  }
  return seen;
}

TEST(JobSlots, OperationsComeOutInTheOrderOfTheJobs) {
  JobSlots slots;
  start_jobs(slots, 3);
  Producer first;
  Producer second;
  // Job 2 and job 1 are done before job 0 has begun.
  std::thread late([&] {
    queue_op(slots, 2, second, text_op("e"));
    finish_job(slots, 2, nullptr);
    queue_op(slots, 1, second, text_op("c"));
    queue_op(slots, 1, second, text_op("d"));
    finish_job(slots, 1, nullptr);
    queue_op(slots, 0, first, text_op("a"));
    queue_op(slots, 0, first, text_op("b"));
    finish_job(slots, 0, nullptr);
  });
  EXPECT_EQ(drain(slots, 3), "ab|cd|e|");
  late.join();
  EXPECT_EQ(first.queued_bytes, 0u);
  EXPECT_EQ(second.queued_bytes, 0u);
}

TEST(JobSlots, AProducerWaitsForRoomAndTheWriterMakesIt) {
  JobSlots slots;
  start_jobs(slots, 1);
  Producer producer;
  std::atomic<int> queued{0};
  // Twice the bound, in blocks: the producer must wait for the writer halfway.
  const size_t ops = 2 * MAX_QUEUED_BYTES / BLOCK_BYTES;
  std::thread worker([&] {
    for (size_t i = 0; i < ops; ++i) {
      FileOp op;
      op.block = take_block(slots, producer);
      op.used = 1;
      op.block[0] = 'x';
      queue_op(slots, 0, producer, std::move(op));
      ++queued;
    }
    finish_job(slots, 0, nullptr);
  });
  while (queued < static_cast<int>(MAX_QUEUED_BYTES / BLOCK_BYTES)) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(queued, static_cast<int>(MAX_QUEUED_BYTES / BLOCK_BYTES)) << "ran past the bound";
  size_t written = 0;
  QueuedOp op;
  while (next_op(slots, 0, &op)) {
    ++written;
    op_written(slots, op);
  }
  worker.join();
  EXPECT_EQ(written, ops);
  // The blocks went back to the producer for reuse, none beyond the bound.
  EXPECT_LE(producer.spare_blocks.size(), MAX_QUEUED_BYTES / BLOCK_BYTES + 1);
  EXPECT_EQ(producer.queued_bytes, 0u);
}

TEST(JobSlots, AFailedJobHandsOnItsOperationsThenItsError) {
  JobSlots slots;
  start_jobs(slots, 2);
  Producer producer;
  queue_op(slots, 0, producer, text_op("kept"));
  finish_job(slots, 0, std::make_exception_ptr(std::runtime_error("damaged")));
  QueuedOp op;
  ASSERT_TRUE(next_op(slots, 0, &op));
  EXPECT_EQ(op.op.text, "kept");
  op_written(slots, op);
  EXPECT_FALSE(next_op(slots, 0, &op));
  const std::exception_ptr error = job_error(slots, 0);
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
}

TEST(JobSlots, CancellingStopsWaitingProducersAndDropsWhatIsQueued) {
  JobSlots slots;
  start_jobs(slots, 2);
  Producer producer;
  std::atomic<bool> stopped{false};
  std::thread worker([&] {
    try {
      for (;;) {
        FileOp op;
        op.block = take_block(slots, producer);
        queue_op(slots, 1, producer, std::move(op));
      }
    } catch (const JobsCancelled&) {
      stopped = true;
    }
  });
  // The writer never reaches job 1: the worker fills its bound and waits.
  const auto filled = [&] {
    std::lock_guard lock(slots.mutex);  // the producer's bytes are the slots' to guard
    return producer.queued_bytes >= MAX_QUEUED_BYTES;
  };
  while (!filled()) std::this_thread::yield();
  cancel_jobs(slots);
  worker.join();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(producer.queued_bytes, 0u);
  EXPECT_THROW(queue_op(slots, 1, producer, text_op("late")), JobsCancelled);
  // New jobs start afresh.
  start_jobs(slots, 1);
  queue_op(slots, 0, producer, text_op("new"));
  finish_job(slots, 0, nullptr);
  EXPECT_EQ(drain(slots, 1), "new|");
}

}  // namespace
}  // namespace datmend
