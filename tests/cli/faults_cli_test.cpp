// Faults of the machine, end to end: an output that cannot be created, a write that fails
// part-way, an input that is a directory or may not be read, a pattern that matches "." and
// "..", and what other programs leave under the names of outputs: FIFOs, links and
// directories. Each must end with the program's message and status 1, leave the files of
// earlier flights complete, change nothing else and never touch the input.
//
// Everything here is POSIX-only: permission bits, the file-size limit and the directory
// entries "." and ".." are what a POSIX system does; the Windows cases live beside the
// Windows platform layer.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/pages_build.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::CliOptions;
using testing::CliResult;
using testing::sorted;
using testing::TempDir;
using Bytes = std::vector<uint8_t>;

// Flight 1 is short; flight 2 has thousands of rows, far more than the CSV writer buffers
// at once, so its file is written in several writes.
DataFileSpec short_then_long() {
  DataFileSpec desc;
  desc.feature_flags = 0x0000787C;  // E1 to E5, C1 to C4
  FlightSpec first;
  first.flight_number = 1;
  first.flags = desc.feature_flags;
  first.date = testdata::pack_date(25, 7, 4);
  first.time = testdata::pack_time(9, 0, 0);
  first.records = {RecordSpec().change(0, 1100).change(8, 120), RecordSpec().change(1, -40)};
  FlightSpec second = first;
  second.flight_number = 2;
  second.records.clear();
  for (int i = 0; i < 40; ++i) second.records.push_back(RecordSpec().change(i % 5, 1).repeat(255));
  desc.flights = {first, second};
  return desc;
}

CliOptions in_dir(const TempDir& dir) {
  CliOptions options;
  options.working_dir = dir.path();
  options.env = {{"TZ", "UTC0"}};
  return options;
}

// The files a run without faults writes for `input` with `args`, name by name.
struct GoodRun {
  std::vector<std::string> names;
  std::vector<std::string> contents;
};

GoodRun good_run(const Bytes& input, const std::vector<std::string>& args) {
  TempDir dir;
  dir.write("IN.DAT", input);
  const CliResult result = testing::run_datmend(args, in_dir(dir));
  EXPECT_EQ(result.exit_status, 0) << result.output;
  GoodRun run;
  for (const std::string& name : dir.list()) {
    if (name == "IN.DAT") continue;
    run.names.push_back(name);
    run.contents.push_back(dir.read(name));
  }
  return run;
}

// The CSV files are dated by the day of the run, the same for both runs but for a run
// across midnight.
std::string good_file(const GoodRun& run, const std::string& name) {
  const auto it = std::find(run.names.begin(), run.names.end(), name);
  EXPECT_NE(it, run.names.end()) << name;
  return it == run.names.end() ? std::string() : run.contents[it - run.names.begin()];
}

// The directory of a test, made usable by the unprivileged user.
void open_to_everyone(const TempDir& dir) {
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
}

TEST(FaultsCli, CsvNameTakenByADirectory) {
  const Bytes input = testdata::build_bytes(short_then_long());
  const GoodRun good = good_run(input, {"IN.DAT"});
  TempDir dir;
  dir.write("IN.DAT", input);
  std::filesystem::create_directory(dir.file("F00002-MEND.CSV"));
  const CliResult result = testing::run_datmend({"IN.DAT"}, in_dir(dir));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, "IN.DAT\nUnable to open output file F00002-MEND.CSV:\nIs a directory");
  EXPECT_EQ(dir.list(), sorted({"F00001-MEND.CSV", "F00002-MEND.CSV", "IN.DAT"}));
  EXPECT_EQ(dir.read("F00001-MEND.CSV"), good_file(good, "F00001-MEND.CSV"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("F00002-MEND.CSV")));
  EXPECT_EQ(dir.read_bytes("IN.DAT"), input);
}

// A directory the program may not write to, as a user for whom permission bits count:
// neither the CSV file nor the legacy copy can be created, and nothing is left behind.
TEST(FaultsCli, OutputDirectoryNotWritable) {
  if (!testing::can_run_unprivileged()) GTEST_SKIP() << "needs root to run as another user";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const Case cases[] = {
      {{"IN.DAT"}, "IN.DAT\nUnable to open output file F00001-MEND.CSV:\nPermission denied"},
      {{"-s", "IN.DAT"}, "IN.DAT\nUnable to open output file F00001.CSV:\nPermission denied"},
      {{"-r", "IN.DAT"}, "IN.DAT\nUnable to open output file IN-MEND.DAT\nPermission denied"},
  };
  const Bytes input = testdata::build_bytes(short_then_long());
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.DAT", input);
    std::filesystem::permissions(dir.file("IN.DAT"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    // Readable and searchable by everyone, writable by nobody but root.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    CliOptions options = in_dir(dir);
    options.unprivileged = true;
    const CliResult result = testing::run_datmend(c.args, options);
    EXPECT_EQ(result.exit_status, 1) << c.args.front();
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"IN.DAT"}) << c.args.front();
    EXPECT_EQ(dir.read_bytes("IN.DAT"), input);
  }
}

// A file-size limit makes a write fail part-way with "File too large". The earlier flight
// is complete; the file in progress holds the start of its true contents and no more.
TEST(FaultsCli, CsvWriteFailsPartWay) {
  const Bytes input = testdata::build_bytes(short_then_long());
  const GoodRun good = good_run(input, {"IN.DAT"});
  const std::string first = good_file(good, "F00001-MEND.CSV");
  const std::string second = good_file(good, "F00002-MEND.CSV");
  constexpr uint64_t INT32_MIN_MAGNITUDE = 64 * 1024;
  ASSERT_LT(first.size(), INT32_MIN_MAGNITUDE);
  ASSERT_GT(second.size(), 4 * INT32_MIN_MAGNITUDE);

  TempDir dir;
  dir.write("IN.DAT", input);
  CliOptions options = in_dir(dir);
  options.file_size_limit = INT32_MIN_MAGNITUDE;
  const CliResult result = testing::run_datmend({"IN.DAT"}, options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, "IN.DAT\nError writing output file.\nFile too large");
  EXPECT_EQ(dir.list(), sorted({"F00001-MEND.CSV", "F00002-MEND.CSV", "IN.DAT"}));
  EXPECT_EQ(dir.read("F00001-MEND.CSV"), first);
  // The flight never ended, so its duration keeps the placeholder.
  std::string unpatched = second;
  const size_t duration = unpatched.find("\"Duration ");
  ASSERT_NE(duration, std::string::npos);
  unpatched.replace(duration, 15, "\"Duration  0.00");
  const std::string partial = dir.read("F00002-MEND.CSV");
  EXPECT_GT(partial.size(), first.size());
  EXPECT_LE(partial.size(), INT32_MIN_MAGNITUDE);
  // Not EXPECT_EQ: a failure would print a quarter of a megabyte.
  EXPECT_TRUE(partial == unpatched.substr(0, partial.size())) << partial.substr(0, 400);
  EXPECT_EQ(dir.read_bytes("IN.DAT"), input);
}

// The legacy copy goes out in one write: past the limit it fails, and the part on disk is
// the start of the true copy.
TEST(FaultsCli, LegacyWriteFailsPartWay) {
  const Bytes input = testdata::build_bytes(short_then_long());
  const GoodRun good = good_run(input, {"-r", "IN.DAT"});
  const std::string copy = good_file(good, "IN-MEND.DAT");
  const uint64_t limit = input.size() / 2;

  TempDir dir;
  dir.write("IN.DAT", input);
  CliOptions options = in_dir(dir);
  options.file_size_limit = limit;
  const CliResult result = testing::run_datmend({"-r", "IN.DAT"}, options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, "IN.DAT\nError writing file IN-MEND.DAT\nFile too large");
  EXPECT_EQ(dir.list(), sorted({"IN-MEND.DAT", "IN.DAT"}));
  const std::string partial = dir.read("IN-MEND.DAT");
  EXPECT_EQ(partial.size(), limit);
  EXPECT_TRUE(partial == copy.substr(0, partial.size()));
  EXPECT_EQ(dir.read_bytes("IN.DAT"), input);
}

// An input that cannot be read ends the run after the earlier file was converted whole:
// a path replaced by a directory, a pattern that matches "." or "..", and, as a user for
// whom permission bits count, a file nobody may read.
TEST(FaultsCli, InputThatCannotBeRead) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string output;
    bool unprivileged;
  };
  const Case cases[] = {
      {"directory",
       {"A.DAT", "B.DAT"},
       "A.DAT\nB.DAT\nUnable to open file B.DAT\nPermission denied",
       false},
      {"dot", {"A.DAT", "?"}, "A.DAT\n.\nUnable to open file .\nPermission denied", false},
      {"dot dot", {"A.DAT", "??"}, "A.DAT\n..\nUnable to open file ..\nPermission denied", false},
      {"unreadable",
       {"A.DAT", "C.DAT"},
       "A.DAT\nC.DAT\nUnable to open file C.DAT\nPermission denied",
       true},
  };
  const Bytes input = testdata::build_bytes(short_then_long());
  const GoodRun good = good_run(input, {"IN.DAT"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.unprivileged && !testing::can_run_unprivileged()) {
      GTEST_SKIP() << "needs root to run as another user";
    }
    TempDir dir;
    dir.write("A.DAT", input);
    std::filesystem::create_directory(dir.file("B.DAT"));
    dir.write("C.DAT", input);
    std::filesystem::permissions(dir.file("C.DAT"), std::filesystem::perms::none);
    open_to_everyone(dir);
    CliOptions options = in_dir(dir);
    options.unprivileged = c.unprivileged;
    const CliResult result = testing::run_datmend(c.args, options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(dir.list(),
              sorted({"A.DAT", "B.DAT", "C.DAT", "F00001-MEND.CSV", "F00002-MEND.CSV"}));
    EXPECT_EQ(dir.read("F00001-MEND.CSV"), good_file(good, "F00001-MEND.CSV"));
    EXPECT_EQ(dir.read("F00002-MEND.CSV"), good_file(good, "F00002-MEND.CSV"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("B.DAT")));
    std::filesystem::permissions(dir.file("C.DAT"), std::filesystem::perms::owner_read);
    EXPECT_EQ(dir.read_bytes("A.DAT"), input);
    EXPECT_EQ(dir.read_bytes("C.DAT"), input);
  }
}

// A FIFO under an output's name, whether or not some program reads it, fails the run at
// once: the program never waits for a reader, and never writes a CSV file it could not
// patch. The time limit stops a run that hangs.
TEST(FaultsCli, FifoUnderAnOutputName) {
  struct Case {
    const char* label;
    const char* fifo;
    std::vector<std::string> args;
    bool reader;
    std::vector<std::string> left;  // besides IN.DAT and the FIFO
    std::string output;
  };
  const Case cases[] = {
      {"CSV file",
       "F00002-MEND.CSV",
       {"IN.DAT"},
       false,
       {"F00001-MEND.CSV"},
       "IN.DAT\nUnable to open output file F00002-MEND.CSV:\nNo such device or address"},
      {"CSV file with a reader",
       "F00002-MEND.CSV",
       {"IN.DAT"},
       true,
       {"F00001-MEND.CSV"},
       "IN.DAT\nUnable to open output file F00002-MEND.CSV:\nIllegal seek"},
      {"flight log",
       "IN-FLIGHTS.CSV",
       {"-l", "IN.DAT"},
       false,
       {},
       "IN.DAT\nUnable to open output file IN-FLIGHTS.CSV:\nNo such device or address"},
      {"legacy copy with a reader",
       "IN-MEND.DAT",
       {"-r", "IN.DAT"},
       true,
       {},
       "IN.DAT\nUnable to open output file IN-MEND.DAT\nIllegal seek"},
  };
  const Bytes input = testdata::build_bytes(short_then_long());
  const GoodRun good = good_run(input, {"IN.DAT"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.write("IN.DAT", input);
    ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0644), 0);
    // Opened without waiting for a writer; it reads nothing, so a hanging run stays hung.
    const int reader = c.reader ? open(dir.file(c.fifo).c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_TRUE(!c.reader || reader >= 0);
    CliOptions options = in_dir(dir);
    options.time_limit_seconds = 30;
    const CliResult result = testing::run_datmend(c.args, options);
    if (reader >= 0) close(reader);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output, c.output);
    std::vector<std::string> left = c.left;
    left.insert(left.end(), {"IN.DAT", c.fifo});
    EXPECT_EQ(dir.list(), sorted(left));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file(c.fifo)));
    for (const std::string& name : c.left) EXPECT_EQ(dir.read(name), good_file(good, name));
  }
}

// A symbolic link planted under the temporary name of a page: the link is replaced, its
// target is never written, and a link that points nowhere creates nothing there.
TEST(FaultsCli, LinkUnderATemporaryName) {
  DATMEND_SKIP_WITHOUT_PAGES();
  const Bytes input = testdata::build_bytes(short_then_long());
  const GoodRun good = good_run(input, {"-p", "IN.DAT"});
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "link to nowhere" : "link to a file");
    TempDir dir;
    TempDir elsewhere;
    dir.write("IN.DAT", input);
    if (!dangling) elsewhere.write("precious.txt", std::string("keep me"));
    std::filesystem::create_symlink(elsewhere.file("precious.txt"),
                                    dir.file("F00001-MEND.HTML.tmp"));
    std::filesystem::create_symlink(elsewhere.file("precious.txt"),
                                    dir.file("IN-FLIGHTS.HTML.tmp"));
    const CliResult result = testing::run_datmend({"-p", "IN.DAT"}, in_dir(dir));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "IN.DAT\n");
    std::vector<std::string> names = good.names;
    names.push_back("IN.DAT");
    EXPECT_EQ(dir.list(), sorted(names));
    for (const std::string& name : good.names) {
      EXPECT_EQ(dir.read(name), good_file(good, name)) << name;
    }
    EXPECT_EQ(elsewhere.list(),
              dangling ? std::vector<std::string>{} : std::vector<std::string>{"precious.txt"});
    if (!dangling) {
      EXPECT_EQ(elsewhere.read("precious.txt"), "keep me");
    }
  }
}

// A page whose final name is taken by a directory cannot be renamed into place: the message
// names it, its temporary file is removed and the directory stays as it was.
TEST(FaultsCli, PageNameTakenByADirectory) {
  DATMEND_SKIP_WITHOUT_PAGES();
  const Bytes input = testdata::build_bytes(short_then_long());
  const GoodRun good = good_run(input, {"-p", "IN.DAT"});
  TempDir dir;
  dir.write("IN.DAT", input);
  std::filesystem::create_directory(dir.file("F00002-MEND.HTML"));
  dir.write("F00002-MEND.HTML/inside", std::string("untouched"));
  const CliResult result = testing::run_datmend({"-p", "IN.DAT"}, in_dir(dir));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output,
            "IN.DAT\nUnable to replace output file F00002-MEND.HTML:\nIs a directory");
  // The page of the file's flights lists the first flight only.
  EXPECT_EQ(dir.list(), sorted({"F00001-MEND.CSV", "F00001-MEND.HTML", "F00002-MEND.CSV",
                                "F00002-MEND.HTML", "IN-FLIGHTS.HTML", "IN.DAT"}));
  for (const char* name : {"F00001-MEND.CSV", "F00001-MEND.HTML", "F00002-MEND.CSV"}) {
    EXPECT_EQ(dir.read(name), good_file(good, name)) << name;
  }
  EXPECT_EQ(dir.read("F00002-MEND.HTML/inside"), "untouched");
}

}  // namespace
}  // namespace datmend

#endif  // _WIN32
