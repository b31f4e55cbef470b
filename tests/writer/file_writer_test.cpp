// The writer's steps where the system fails them: a write that is cut short, a patch that
// cannot reposition, a rename that is refused.
#ifndef _WIN32

#include "writer/file_writer.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fatal_message.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

FileOp op_of(FileStep step, FileSlot slot, std::string text = {}) {
  FileOp op;
  op.step = step;
  op.file = slot;
  op.text = std::move(text);
  return op;
}

// The file-size limit of this process, lowered for a test and restored after it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_action_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit lowered{bytes, saved_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_action_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_action_ = SIG_DFL;
};

TEST(FileWriter, WholeWriteFailingPartWayIsTakenBack) {
  testing::TempDir dir;
  FileWriter writer;
  apply_file_op(writer, op_of(FileStep::kCreate, LOG_FILE, dir.file("log")));
  FileSizeLimit limit(100);
  const std::string line(40, 'x');
  apply_file_op(writer, op_of(FileStep::kWriteWhole, LOG_FILE, line + "\r\n"));
  apply_file_op(writer, op_of(FileStep::kWriteWhole, LOG_FILE, line + "\r\n"));
  // The third line would end at byte 126: 16 bytes of it fit, and are taken back.
  EXPECT_EQ(testing::fatal_message([&] {
              apply_file_op(writer, op_of(FileStep::kWriteWhole, LOG_FILE, line + "\r\n"));
            }),
            "Error writing output file.\nFile too large");
  EXPECT_EQ(dir.read("log"), line + "\r\n" + line + "\r\n");
  finish_after_error(writer);
}

TEST(FileWriter, PatchThatCannotRepositionIsFatal) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  FileWriter writer;
  writer.files[CSV_FILE] = platform::File(pipe_ends[1]);
  apply_file_op(writer, op_of(FileStep::kWrite, CSV_FILE, "\"Duration  0.00Hours\""));
  FileOp patch = op_of(FileStep::kPatch, CSV_FILE, "\"Duration  1.50");
  EXPECT_EQ(testing::fatal_message([&] { apply_file_op(writer, patch); }),
            "Error writing output file.\nIllegal seek");
  finish_after_error(writer);
  close(pipe_ends[0]);
}

TEST(FileWriter, CommitRefusedByTheTargetNamesIt) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.file("page.html"));
  FileWriter writer;
  FileOp create = op_of(FileStep::kCreateTemporary, FLIGHT_PAGE_FILE, dir.file("page.html.tmp"));
  create.target = dir.file("page.html");
  apply_file_op(writer, create);
  apply_file_op(writer, op_of(FileStep::kWrite, FLIGHT_PAGE_FILE, "<html>"));
  EXPECT_EQ(testing::fatal_message(
                [&] { apply_file_op(writer, op_of(FileStep::kCommit, FLIGHT_PAGE_FILE)); }),
            "Unable to replace output file " + dir.file("page.html") + ":\nIs a directory");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"page.html"});
  EXPECT_TRUE(writer.temporaries[FLIGHT_PAGE_FILE].empty());
}

}  // namespace
}  // namespace datmend

#endif  // _WIN32
