// The one writer of the conversion's files: carries out the file operations of file_op.h on
// the files it holds open, one slot each. Only the thread that owns it touches files.
#ifndef DATMEND_WRITER_FILE_WRITER_H_
#define DATMEND_WRITER_FILE_WRITER_H_

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "writer/file_op.h"

namespace datmend {

struct FileWriter {
  std::array<platform::File, FILE_SLOT_COUNT> files;
  std::array<uint64_t, FILE_SLOT_COUNT> ends{};  // bytes appended to each file
  // The temporary file of a slot, while it exists, and its final name.
  std::array<std::string, FILE_SLOT_COUNT> temporaries;
  std::array<std::string, FILE_SLOT_COUNT> targets;
};

// Carries out one operation. Fatal: "Unable to open output file %s:\n%s" when a file cannot
// be created (a temporary file is named by its final name), "Error writing output file.\n%s"
// when a write, a patch (its repositioning included), a checked close or the close before a
// commit fails (the bytes that failed are dropped), and "Unable to replace output file
// %s:\n%s" when the rename of a commit fails; a temporary file that cannot be committed is
// removed.
void apply_file_op(FileWriter& writer, const FileOp& op);

// The run ends with an error: closes every open file and removes every temporary one,
// reporting nothing.
void finish_after_error(FileWriter& writer);

}  // namespace datmend

#endif  // DATMEND_WRITER_FILE_WRITER_H_
