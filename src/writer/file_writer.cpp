/*
 * Carries out each file operation on the slot it names, keeping per slot the open file, a count of
 * bytes appended, and for a temporary file its temporary and final names. Creating either kind of
 * file resets the slot's count and writes add to it. A failed whole write cuts the file back to
 * that count. A commit clears the temporary name, so a later discard, including
 * finish_after_error's, leaves the renamed file alone.
 */
#include "writer/file_writer.h"

#include <utility>

#include "base/fatal_error.h"

namespace datmend {
namespace {

void create(FileWriter& writer, const FileOp& op) {
  // The slot's earlier file is closed first; the new handle takes its place only once creation
  // succeeds.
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
  // The count grows before the checks below, so bytes sent to a slot with no open file, or an
  // empty write, still advance its end.
  writer.ends[op.file] += count;
  if (!file.is_open() || count == 0) return 0;
  return platform::write_bytes(file, bytes, count);
}

// A file of lines keeps whole lines only: a write that fails part-way is taken back.
void write_whole(FileWriter& writer, const FileOp& op) {
  const uint64_t before = writer.ends[op.file];
  // Example: with an end of 4096 and a 300-byte line whose write fails, the file is truncated to
  // 4096 and the end set back from 4396 to 4096 before the fatal report.
  if (const int error = write(writer, op); error != 0) {
    // The write's own error is the one to report; a file that cannot be cut back has
    // nothing to add to it.
    platform::truncate_file(writer.files[op.file], before);
    writer.ends[op.file] = before;
    write_failed(error);
  }
}

void patch(FileWriter& writer, const FileOp& op) {
  const platform::File& file = writer.files[op.file];
  // A patch overwrites rather than appends, so `ends` is left unchanged; a slot with no open file
  // is skipped.
  if (!file.is_open()) return;
  const int error = platform::write_at(file, op.position, op.text.data(), op.text.size());
  if (error != 0) write_failed(error);
}

void discard(FileWriter& writer, FileSlot slot) {
  writer.files[slot].close();
  // Only a slot that still names a temporary file removes one, so a file already committed is left
  // in place.
  if (!writer.temporaries[slot].empty()) platform::discard_temporary(writer.temporaries[slot]);
  writer.temporaries[slot].clear();
}

void create_temporary(FileWriter& writer, const FileOp& op) {
  discard(writer, op.file);
  writer.ends[op.file] = 0;
  platform::File created;
  if (const int error = platform::create_temporary(op.text, &created); error != 0) {
    // The report names the final path `target`, not the temporary one.
    fatal_error("Unable to open output file %s:\n%s", op.target.c_str(),
                platform::error_text(error).c_str());
  }
  writer.files[op.file] = std::move(created);
  writer.temporaries[op.file] = op.text;
  writer.targets[op.file] = op.target;
}

void commit(FileWriter& writer, FileSlot slot) {
  if (const int error = writer.files[slot].close(); error != 0) {
    // The incomplete temporary file is removed and `target` keeps what it held.
    discard(writer, slot);
    write_failed(error);
  }
  const std::string& target = writer.targets[slot];
  if (const int error = platform::commit_temporary(writer.temporaries[slot], target); error != 0) {
    discard(writer, slot);
    fatal_error("Unable to replace output file %s:\n%s", target.c_str(),
                platform::error_text(error).c_str());
  }
  // Cleared only after the rename succeeds; `targets` keeps its value.
  writer.temporaries[slot].clear();
}

// The steps that a file written under a temporary name takes.
void apply_temporary_op(FileWriter& writer, const FileOp& op) {
  if (op.step == FileStep::kCreateTemporary) return create_temporary(writer, op);
  if (op.step == FileStep::kCommit) return commit(writer, op.file);
  discard(writer, op.file);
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
    case FileStep::kWriteWhole:
      write_whole(writer, op);
      return;
    case FileStep::kPatch:
      patch(writer, op);
      return;
    case FileStep::kClose:
      // kClose ignores what close reports; kCloseChecked below makes a reported error fatal.
      writer.files[op.file].close();
      return;
    case FileStep::kCloseChecked:
      if (const int error = writer.files[op.file].close(); error != 0) write_failed(error);
      return;
    case FileStep::kCreateTemporary:
    case FileStep::kCommit:
    case FileStep::kDiscard:
      apply_temporary_op(writer, op);
      return;
  }
}

void finish_after_error(FileWriter& writer) {
  // A slot holding a pending temporary file has it removed as well as closed; other slots only
  // close.
  for (uint8_t slot = 0; slot < FILE_SLOT_COUNT; ++slot)
    discard(writer, static_cast<FileSlot>(slot));
}

}  // namespace datmend
