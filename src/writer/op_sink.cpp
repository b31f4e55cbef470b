/*
 * Sends a converting thread's operations either straight to a FileWriter on the same thread or
 * into its job's slot. A direct sink keeps its spare blocks in its own Producer without locking; a
 * queued sink leaves blocks and byte counts to job_slots.
 */
#include "writer/op_sink.h"

#include <utility>

namespace datmend {

std::unique_ptr<char[]> take_block(OpSink& sink) {
  if (sink.writer == nullptr) return take_block(*sink.jobs, sink.producer);
  std::vector<std::unique_ptr<char[]>>& spares = sink.producer.spare_blocks;
  if (spares.empty()) return std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
  std::unique_ptr<char[]> block = std::move(spares.back());
  spares.pop_back();
  return block;
}

void send_op(OpSink& sink, FileOp op) {
  if (sink.writer == nullptr) return queue_op(*sink.jobs, sink.job, sink.producer, std::move(op));
  // The block comes back whether or not the operation succeeds.
  struct BlockReturn {
    OpSink& sink;
    FileOp& op;
    // The catch keeps this destructor from throwing, which during unwinding from apply_file_op
    // would end the program.
    ~BlockReturn() {
      // Without room for it, the block is freed instead.
      try {
        if (op.block) sink.producer.spare_blocks.push_back(std::move(op.block));
      } catch (...) {
      }
    }
  } block_return{sink, op};
  apply_file_op(*sink.writer, op);
}

void open_temporary(OpSink& sink, FileSlot slot, const std::string& path) {
  FileOp op;
  op.step = FileStep::kCreateTemporary;
  op.file = slot;
  op.target = path;
  // Example: the path "out/a.html" gives the temporary "out/a.html.tmp".
  op.text = path + ".tmp";
  send_op(sink, std::move(op));
}

void send_whole_file(OpSink& sink, FileSlot slot, const std::string& path, std::string text) {
  // Three operations in order: create the temporary, write the text with the default kWrite step,
  // commit the slot.
  open_temporary(sink, slot, path);
  FileOp write;
  write.file = slot;
  write.text = std::move(text);
  send_op(sink, std::move(write));
  FileOp commit;
  commit.step = FileStep::kCommit;
  commit.file = slot;
  send_op(sink, std::move(commit));
}

}  // namespace datmend
