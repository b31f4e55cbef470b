// The file operations of the conversion's outputs. The thread that converts a flight formats
// its outputs and describes what is to happen to their files; one writer carries the
// operations out in the order they were made, so every file is created, written, patched and
// closed exactly as one thread converting flight after flight would do it.
#ifndef DATMEND_WRITER_FILE_OP_H_
#define DATMEND_WRITER_FILE_OP_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace datmend {

// Output bytes travel in blocks of this size: a stream fills one and hands it on whole.
inline constexpr size_t BLOCK_BYTES = 256 * 1024;

// The files an output keeps open at once, each in its own slot.
inline constexpr size_t MAX_OPEN_FILES = 4;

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
  // `text` holds bytes formatted for the file but not yet handed on: should the writer
  // fail before the file's next operation, they are written first (errors ignored), as a
  // thread that formats and writes alike keeps them.
  kHold,
  kFail,       // the conversion failed with `error`; the run ends with it
  kFlightEnd,  // the flight's last operation
};

struct FileOp {
  FileStep step = FileStep::kFlightEnd;
  uint8_t file = 0;  // the slot, below MAX_OPEN_FILES
  uint64_t position = 0;
  std::string text;
  std::string target;
  std::unique_ptr<char[]> block;  // BLOCK_BYTES long, `used` of them filled
  size_t used = 0;
  std::exception_ptr error;
};

}  // namespace datmend

#endif  // DATMEND_WRITER_FILE_OP_H_
