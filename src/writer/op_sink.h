// Where a converting thread hands its file operations: carried out at once by the writer
// on the same thread (one thread converts and writes), or queued in the slot of the job it
// runs, for the writer on another thread to carry out in the jobs' order (job_slots.h).
#ifndef DATMEND_WRITER_OP_SINK_H_
#define DATMEND_WRITER_OP_SINK_H_

#include <cstddef>
#include <memory>
#include <string>

#include "writer/file_op.h"
#include "writer/file_writer.h"
#include "writer/job_slots.h"

namespace datmend {

struct OpSink {
  FileWriter* writer = nullptr;  // set: direct
  JobSlots* jobs = nullptr;      // else the slots, and the job whose operations these are
  size_t job = 0;
  Producer producer;  // this thread's blocks and queued bytes
};

// A block for output bytes.
std::unique_ptr<char[]> take_block(OpSink& sink);

// Hands an operation on. A direct sink carries it out (its errors propagate) and keeps its
// block for reuse; a queued sink may wait for room and throws JobsCancelled once the jobs
// are cancelled.
void send_op(OpSink& sink, FileOp op);

// A file that is written whole before anyone may see it: created as "<path>.tmp" in `slot`,
// to be renamed to `path` by a kCommit of the slot (or removed by a kDiscard).
void open_temporary(OpSink& sink, FileSlot slot, const std::string& path);

// Writes `text` as the whole of the file at `path`: under its temporary name, then renamed
// into place, replacing an older file only once complete.
void send_whole_file(OpSink& sink, FileSlot slot, const std::string& path, std::string text);

}  // namespace datmend

#endif  // DATMEND_WRITER_OP_SINK_H_
