// The file operations of the conversion's outputs. The thread that converts a flight formats
// its outputs and describes what is to happen to their files; one writer carries the
// operations out in the order they were made, so every file is created, written, patched and
// closed exactly as one thread converting flight after flight would do it. An operation
// names a file by its slot; the writer knows files, nothing of what they hold.
#ifndef DATMEND_WRITER_FILE_OP_H_
#define DATMEND_WRITER_FILE_OP_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace datmend {

// Output bytes travel in blocks of this size: a stream fills one and hands it on whole.
inline constexpr size_t BLOCK_BYTES = 256 * 1024;

// The files open at once, each in its own slot.
enum FileSlot : uint8_t {
  CSV_FILE,           // the CSV file of the flight in progress
  FLIGHT_PAGE_FILE,   // its chart page
  LOG_FILE,           // the data file's flight log
  FLIGHTS_PAGE_FILE,  // the page of the data file's flights
  HISTORY_FILE,       // an aircraft's history ("-a"), one file after the other
  FILE_SLOT_COUNT,
};

enum class FileStep : uint8_t {
  kCreate,     // `text` is the path; the file is created, or emptied when it exists
  kWrite,      // the block's bytes (or, without a block, `text`) are appended
  kWriteKept,  // the same, for the last bytes of a flight that failed: errors are ignored
  // The same as kWrite, whole or not at all: when the write fails, the file is cut back to
  // its length before it, so that a file of lines never ends in a part of one.
  kWriteWhole,
  kPatch,  // `text` replaces the bytes at `position`; appending goes on at the end
  kClose,
  kCloseChecked,  // the same, and a write error that the system reports only now is fatal
  // A file written under a temporary name (`text`) beside its final one (`target`) and
  // renamed into place when complete, so that no half-written file ever lies under the
  // final name and an older file of that name stays until then:
  kCreateTemporary,  // creates (or empties) the temporary file
  kCommit,           // closes it and renames it to `target`, replacing a file there
  kDiscard,          // closes and removes it; `target` is left as it was
};

struct FileOp {
  FileStep step = FileStep::kWrite;
  FileSlot file = CSV_FILE;
  uint64_t position = 0;
  std::string text;
  std::string target;
  std::unique_ptr<char[]> block;  // BLOCK_BYTES long, `used` of them filled
  size_t used = 0;
};

// The bytes an operation holds: its block's whole size, or its text.
inline size_t op_bytes(const FileOp& op) {
  return (op.block ? BLOCK_BYTES : 0) + op.text.size() + op.target.size();
}

}  // namespace datmend

#endif  // DATMEND_WRITER_FILE_OP_H_
