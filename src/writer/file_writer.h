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
  std::array<platform::File, MAX_OPEN_FILES> files;
  std::array<uint64_t, MAX_OPEN_FILES> ends{};  // bytes appended to each file
};

// Carries out one operation. Fatal: "Unable to open output file %s:\n%s" when a file cannot
// be created, "Error writing output file.\n%s" when a write or a checked close fails (the
// bytes that failed are dropped); a failed repositioning before a patch leaves the file as it
// is. kFail rethrows its error, and kFlightEnd does nothing.
void apply_file_op(FileWriter& writer, const FileOp& op);

// The run ends with an error: closes every open file, reporting nothing.
void finish_after_error(FileWriter& writer);

}  // namespace datmend

#endif  // DATMEND_WRITER_FILE_WRITER_H_
