/*
 * Tests the OpLane that carries FileOps to a FileWriter. A sender queues operations whose bytes
 * sit in blocks borrowed with take_block, and the receiver applies each one and hands its block
 * back with give_back_block. The tests check order and block accounting, that close_lane stops a
 * sender waiting for a block with LaneClosed, and that a lane with `writer` set applies each
 * operation inside send_op, where failures surface as FatalError.
 */
#include "writer/op_lane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/fatal_message.h"
#include "support/temp_dir.h"
#include "writer/file_writer.h"

namespace datmend {
namespace {

FileOp op_of(FileStep step, std::string text = {}) {
  FileOp op;
  op.step = step;
  op.text = std::move(text);
  return op;
}

FileOp write_of(OpLane& lane, const std::string& bytes) {
  FileOp op = op_of(FileStep::kWrite);
  op.block = take_block(lane);
  std::memcpy(op.block.get(), bytes.data(), bytes.size());
  // `used` tells the writer how many bytes of the block belong to the write.
  op.used = bytes.size();
  return op;
}

TEST(OpLane, QueuedOperationsArriveInOrderAndGiveTheirBlocksBack) {
  testing::TempDir dir;
  OpLane lane;
  std::thread sender([&] {
    send_op(lane, op_of(FileStep::kCreate, dir.file("out")));
    for (int i = 0; i < 40; ++i) send_op(lane, write_of(lane, std::to_string(i) + ","));
    send_op(lane, op_of(FileStep::kClose));
    send_op(lane, op_of(FileStep::kFlightEnd));
  });
  FileWriter writer;
  for (;;) {
    FileOp op = receive_op(lane);
    // kFlightEnd ends the loop without being applied; the sender sends nothing after it.
    if (op.step == FileStep::kFlightEnd) break;
    apply_file_op(writer, op);
    // Without this the sender would wait in take_block once MAX_LANE_BLOCKS were out, as the next
    // test shows.
    give_back_block(lane, std::move(op.block));
  }
  sender.join();
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += std::to_string(i) + ",";
  EXPECT_EQ(dir.read("out"), expected);
  // Forty blocks went through a lane that lends at most MAX_LANE_BLOCKS.
  EXPECT_EQ(lane.blocks_out, 0u);
  EXPECT_LE(lane.spare_blocks.size(), MAX_LANE_BLOCKS);
}

TEST(OpLane, ClosingStopsASenderWaitingForABlock) {
  OpLane lane;
  std::vector<std::unique_ptr<char[]>> held;
  // Holds every block the lane lends, so the sender's take_block has to wait.
  for (size_t i = 0; i < MAX_LANE_BLOCKS; ++i) held.push_back(take_block(lane));
  bool stopped = false;
  std::thread sender([&] {
    try {
      take_block(lane);
    } catch (const LaneClosed&) {
      stopped = true;
    }
  });
  // The test expects LaneClosed in the sender even if close_lane runs before it reaches
  // take_block.
  close_lane(lane);
  sender.join();
  EXPECT_TRUE(stopped);
  EXPECT_THROW(send_op(lane, op_of(FileStep::kFlightEnd)), LaneClosed);
}

TEST(OpLane, DirectLaneCarriesOperationsOutAtOnce) {
  testing::TempDir dir;
  FileWriter writer;
  OpLane lane;
  lane.writer = &writer;
  send_op(lane, op_of(FileStep::kCreate, dir.file("out")));
  send_op(lane, write_of(lane, "0123456789"));
  FileOp patch = op_of(FileStep::kPatch, "ab");
  // "ab" at position 3 of "0123456789" replaces "34"; the next write still goes to the end of the
  // file.
  patch.position = 3;
  send_op(lane, std::move(patch));
  send_op(lane, write_of(lane, "xyz"));
  EXPECT_EQ(dir.read("out"), "012ab56789xyz");
  send_op(lane, op_of(FileStep::kClose));
  EXPECT_FALSE(writer.files[0].is_open());
  EXPECT_EQ(lane.blocks_out, 0u);
  // A failure travels as it is.
  FileOp fail = op_of(FileStep::kFail);
  // The error is carried in the operation and thrown from send_op.
  fail.error = std::make_exception_ptr(FatalError{"Data checksum failed"});
  EXPECT_EQ(testing::fatal_message([&] { send_op(lane, std::move(fail)); }),
            "Data checksum failed");
}

#ifndef _WIN32
TEST(FileWriter, WriteErrorsAreFatalButNotForTheKeptRest) {
  FileWriter writer;
  OpLane lane;
  lane.writer = &writer;
  // Opening /dev/full succeeds, but every write to it fails with "No space left on device".
  send_op(lane, op_of(FileStep::kCreate, "/dev/full"));
  FileOp kept = write_of(lane, "rows");
  // The same failing write does not throw as kWriteKept, but does as kWrite below.
  kept.step = FileStep::kWriteKept;
  EXPECT_NO_THROW(send_op(lane, std::move(kept)));
  EXPECT_EQ(testing::fatal_message([&] { send_op(lane, write_of(lane, "rows")); }),
            "Error writing output file.\nNo space left on device");
  // The block of the failed write is counted back as well.
  EXPECT_EQ(lane.blocks_out, 0u);
}
#endif

}  // namespace
}  // namespace datmend
