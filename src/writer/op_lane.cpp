/*
 * Guards one lane's queue, spare blocks and count of blocks out with one mutex and one condition,
 * `changed`, shared by block takers, the receiving writer and close_lane, so each change wakes
 * every waiter to recheck. A block counts as out from take_block until give_back_block or
 * close_lane returns it to the spares.
 */
#include "writer/op_lane.h"

#include <utility>

namespace datmend {
namespace {

void give_back_locked(OpLane& lane, std::unique_ptr<char[]> block) {
  if (!block) return;
  lane.spare_blocks.push_back(std::move(block));
  // Only a block that comes back lowers the count; a null block changes nothing.
  --lane.blocks_out;
}

}  // namespace

std::unique_ptr<char[]> take_block(OpLane& lane) {
  std::unique_lock lock(lane.mutex);
  lane.changed.wait(lock, [&] {
    return lane.closed || !lane.spare_blocks.empty() || lane.blocks_out < MAX_LANE_BLOCKS;
  });
  if (lane.closed) throw LaneClosed{};
  // Counted out whether it is reused or newly made.
  ++lane.blocks_out;
  if (lane.spare_blocks.empty()) {
    // Left uninitialised: only the pages that a run fills count towards its memory.
    return std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
  }
  std::unique_ptr<char[]> block = std::move(lane.spare_blocks.back());
  lane.spare_blocks.pop_back();
  return block;
}

void send_op(OpLane& lane, FileOp op) {
  if (lane.writer != nullptr) {
    // The block comes back whether or not the operation succeeds.
    struct BlockReturn {
      OpLane& lane;
      FileOp& op;
      // Runs also when apply_file_op leaves by an exception, so a direct lane's count of blocks
      // out still falls back.
      ~BlockReturn() { give_back_block(lane, std::move(op.block)); }
    } block_return{lane, op};
    apply_file_op(*lane.writer, op);
    return;
  }
  std::lock_guard lock(lane.mutex);
  // Checked under the lock, so nothing is queued after close_lane has emptied the queue.
  if (lane.closed) throw LaneClosed{};
  lane.queue.push_back(std::move(op));
  lane.changed.notify_all();
}

FileOp receive_op(OpLane& lane) {
  std::unique_lock lock(lane.mutex);
  lane.changed.wait(lock, [&] { return !lane.queue.empty(); });
  FileOp op = std::move(lane.queue.front());
  lane.queue.pop_front();
  return op;
}

void give_back_block(OpLane& lane, std::unique_ptr<char[]> block) {
  if (!block) return;
  std::lock_guard lock(lane.mutex);
  give_back_locked(lane, std::move(block));
  lane.changed.notify_all();
}

void close_lane(OpLane& lane) {
  std::lock_guard lock(lane.mutex);
  lane.closed = true;
  // Blocks of dropped operations return to the spares and lower `blocks_out`, so no taker waits on
  // them.
  for (FileOp& op : lane.queue) give_back_locked(lane, std::move(op.block));
  lane.queue.clear();
  lane.changed.notify_all();
}

}  // namespace datmend
