#include "writer/file_writer.h"

#include <utility>

#include "base/fatal_error.h"

namespace datmend {
namespace {

void create(FileWriter& writer, const FileOp& op) {
  platform::File& file = writer.files[op.file];
  file.close();
  writer.ends[op.file] = 0;
  platform::File created;
  if (const int error = platform::create_for_writing(op.text, &created); error != 0) {
    fatal_error("Unable to open output file %s:\n%s", op.text.c_str(),
                platform::error_text(error).c_str());
  }
  file = std::move(created);
}

[[noreturn]] void write_failed(int error) {
  fatal_error("Error writing output file.\n%s", platform::error_text(error).c_str());
}

int write(FileWriter& writer, const FileOp& op) {
  const platform::File& file = writer.files[op.file];
  const char* bytes = op.block ? op.block.get() : op.text.data();
  const size_t count = op.block ? op.used : op.text.size();
  writer.ends[op.file] += count;
  if (!file.is_open() || count == 0) return 0;
  return platform::write_bytes(file, bytes, count);
}

void patch(FileWriter& writer, const FileOp& op) {
  const platform::File& file = writer.files[op.file];
  if (!file.is_open() || platform::seek_to(file, op.position) != 0) return;
  const int error = platform::write_bytes(file, op.text.data(), op.text.size());
  platform::seek_to(file, writer.ends[op.file]);
  if (error != 0) write_failed(error);
}

}  // namespace

void apply_file_op(FileWriter& writer, const FileOp& op) {
  switch (op.step) {
    case FileStep::kCreate:
      create(writer, op);
      return;
    case FileStep::kWrite:
      if (const int error = write(writer, op); error != 0) write_failed(error);
      return;
    case FileStep::kWriteKept:
      write(writer, op);
      return;
    case FileStep::kPatch:
      patch(writer, op);
      return;
    case FileStep::kClose:
      writer.files[op.file].close();
      return;
    case FileStep::kCloseChecked:
      if (const int error = writer.files[op.file].close(); error != 0) write_failed(error);
      return;
    case FileStep::kFail:
      std::rethrow_exception(op.error);
    case FileStep::kFlightEnd:
      return;
  }
}

void finish_after_error(FileWriter& writer) {
  for (platform::File& file : writer.files) file.close();
}

}  // namespace datmend
