#include "csv/csv_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace datmend {
namespace {

FileOp file_op(const CsvStream& stream, FileStep step) {
  FileOp op;
  op.step = step;
  op.file = stream.file;
  return op;
}

// Hands the buffer's bytes on as one operation and takes a fresh block in its place.
void hand_on(CsvStream& stream, FileStep step) {
  const size_t count = std::exchange(stream.used, 0);
  stream.written_out += count;
  if (stream.discard || count == 0) return;
  FileOp op = file_op(stream, step);
  op.block = std::exchange(stream.buffer, take_block(*stream.sink));
  op.used = count;
  send_op(*stream.sink, std::move(op));
}

// Hands on the rest of the buffer, the buffer itself with it (nothing is allocated here: this
// is also the way out of a flight that failed), and closes the file. The stream is closed
// first: should a step fail, the run's end finds nothing more to do.
void end_stream(CsvStream& stream, FileStep write_step, FileStep close_step) {
  if (!stream.active) return;
  stream.active = false;
  const size_t count = std::exchange(stream.used, 0);
  if (!stream.discard && count != 0) {
    FileOp op = file_op(stream, write_step);
    op.block = std::move(stream.buffer);
    op.used = count;
    send_op(*stream.sink, std::move(op));
  }
  if (!stream.discard) send_op(*stream.sink, file_op(stream, close_step));
  stream.discard = false;
  stream.written_out = 0;
}

}  // namespace

void stream_open(CsvStream& stream, const std::string& path, bool discard) {
  if (!stream.buffer) {
    stream.buffer = stream.sink != nullptr ? take_block(*stream.sink)
                                           : std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
  }
  if (!discard) {
    FileOp op = file_op(stream, FileStep::kCreate);
    op.text = path;
    send_op(*stream.sink, std::move(op));
  }
  stream.discard = discard;
  stream.active = true;
  stream.used = 0;
  stream.written_out = 0;
}

void stream_flush(CsvStream& stream) { hand_on(stream, FileStep::kWrite); }

void stream_append(CsvStream& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t count = std::min(bytes.size(), CSV_BUFFER_BYTES);
    char* out = stream_reserve(stream, count);
    std::memcpy(out, bytes.data(), count);
    stream_commit(stream, count);
    bytes.remove_prefix(count);
  }
}

void stream_overwrite(CsvStream& stream, uint64_t position, std::string_view bytes) {
  const uint64_t end = stream_position(stream);
  if (position > end || bytes.size() > end - position) return;
  if (position >= stream.written_out) {
    std::memcpy(stream.buffer.get() + (position - stream.written_out), bytes.data(), bytes.size());
    return;
  }
  stream_flush(stream);
  if (stream.discard) return;
  FileOp op = file_op(stream, FileStep::kPatch);
  op.position = position;
  op.text.assign(bytes);
  send_op(*stream.sink, std::move(op));
}

void stream_finish(CsvStream& stream) {
  end_stream(stream, FileStep::kWrite, FileStep::kCloseChecked);
}

void stream_close(CsvStream& stream) { end_stream(stream, FileStep::kWriteKept, FileStep::kClose); }

}  // namespace datmend
