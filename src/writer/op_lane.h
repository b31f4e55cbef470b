// The road of one converting thread's file operations to the writer: a queue of operations
// and a pool of the blocks that carry their bytes. A lane has at most MAX_LANE_BLOCKS blocks
// out at once (being filled, queued or being written), so its thread runs ahead of the
// writer by that many bytes at most and then waits for a block to come back.
//
// A lane with `writer` set is direct: every operation is carried out at once on the calling
// thread, as a conversion on one thread does it.
#ifndef DATMEND_WRITER_OP_LANE_H_
#define DATMEND_WRITER_OP_LANE_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "writer/file_op.h"
#include "writer/file_writer.h"

namespace datmend {

inline constexpr size_t MAX_LANE_BLOCKS = 8;

struct OpLane {
  FileWriter* writer = nullptr;  // direct lane: operations applied at once
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<FileOp> queue;
  std::vector<std::unique_ptr<char[]>> spare_blocks;
  size_t blocks_out = 0;
  bool closed = false;  // the writer has stopped taking this lane's operations
};

// Thrown to a converting thread whose lane was closed: the flight is abandoned.
struct LaneClosed {};

// A block for output bytes; waits while the lane has MAX_LANE_BLOCKS out.
std::unique_ptr<char[]> take_block(OpLane& lane);

// Hands an operation on. A direct lane carries it out (its errors propagate) and takes its
// block back; a queued lane throws LaneClosed when closed.
void send_op(OpLane& lane, FileOp op);

// The writer's side: the lane's next operation, waiting for it.
FileOp receive_op(OpLane& lane);

// The writer is done with an operation's block.
void give_back_block(OpLane& lane, std::unique_ptr<char[]> block);

// Stops the lane for good: waiting senders and block takers get LaneClosed, queued
// operations are dropped.
void close_lane(OpLane& lane);

}  // namespace datmend

#endif  // DATMEND_WRITER_OP_LANE_H_
