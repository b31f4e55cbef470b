// The buffered output of the CSV file in progress. The stream collects the bytes of a
// flight's file in a block and hands the block to its sink when it is full and at the
// flight's end; the file is created, patched and closed through the same sink (see
// writer/op_sink.h). Positions count every byte handed to the stream, handed on or still in
// the block.
#ifndef DATMEND_CSV_CSV_STREAM_H_
#define DATMEND_CSV_CSV_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "writer/file_op.h"
#include "writer/op_sink.h"

namespace datmend {

inline constexpr size_t CSV_BUFFER_BYTES = BLOCK_BYTES;

struct CsvStream {
  OpSink* sink = nullptr;  // where the file's operations go; none needed when discarding
  FileSlot file = CSV_FILE;
  // Open from stream_open to stream_close. A discarding stream is open without a file.
  bool active = false;
  // Buffered bytes are dropped instead of written (no file is involved).
  bool discard = false;
  std::unique_ptr<char[]> buffer;  // a block of the sink
  size_t used = 0;                 // bytes in the buffer
  uint64_t written_out = 0;        // bytes before the buffer's first one
};

// Creates the file at `path` (or, with `discard`, no file at all) and makes it the
// stream's, from position 0.
void stream_open(CsvStream& stream, const std::string& path, bool discard);

// Hands the buffered bytes on to be written. A failed write ends the run with "Error
// writing output file.\n%s"; the bytes that failed are dropped, so no later flush repeats
// the error.
void stream_flush(CsvStream& stream);

// Room for `count` bytes (at most CSV_BUFFER_BYTES) at the end of the buffer; the caller
// fills up to that many and then calls stream_commit with the number it filled.
inline char* stream_reserve(CsvStream& stream, size_t count) {
  if (CSV_BUFFER_BYTES - stream.used < count) stream_flush(stream);
  return stream.buffer.get() + stream.used;
}
inline void stream_commit(CsvStream& stream, size_t count) { stream.used += count; }

// Appends bytes as they are (no line-end translation).
void stream_append(CsvStream& stream, std::string_view bytes);

inline uint64_t stream_position(const CsvStream& stream) {
  return stream.written_out + stream.used;
}

// Replaces bytes already handed to the stream, at `position`, by `bytes`: in the buffer
// when they are still there, else in the file. Afterwards the stream still appends at its
// end. A failure to reposition leaves the file as it is.
void stream_overwrite(CsvStream& stream, uint64_t position, std::string_view bytes);

// The file is complete: hands on what is buffered and closes the file. A failed write, or
// one that the system reports only at the close, ends the run with "Error writing output
// file.\n%s".
void stream_finish(CsvStream& stream);

// Hands on what is buffered and closes the file, reporting nothing: this is the last step
// of a flight that ends with an error, whose bytes are written as far as the system takes
// them. The buffer goes with them, and the next file takes a fresh one: nothing is allocated
// on the way out of a failed flight.
void stream_close(CsvStream& stream);

// Forgets the file without a file operation (its writer takes no more of them): the
// stream is closed and its buffer emptied.
inline void stream_drop(CsvStream& stream) noexcept {
  stream.active = false;
  stream.discard = false;
  stream.used = 0;
  stream.written_out = 0;
}

}  // namespace datmend

#endif  // DATMEND_CSV_CSV_STREAM_H_
