// "-o<folder>" end to end: every output of the data files after it (CSV files, the flight
// log, the chart pages, the "-r" copy) goes into the folder under the name it would have
// beside its input; a folder that does not exist ends the run before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testing::CliOptions;
using testing::CliResult;
using testing::stdout_text;
using Bytes = std::vector<uint8_t>;

const char kNoFolder[] = "-o argument must have the folder follow without space separating it.";

// A data file with the given flights, each of a few records.
Bytes file_with_flights(std::vector<uint16_t> numbers) {
  testdata::DataFileSpec desc;
  desc.feature_flags = 0x0000787C;  // E1 to E5, C1 to C4
  for (uint16_t number : numbers) {
    testdata::FlightSpec flight;
    flight.flight_number = number;
    flight.flags = desc.feature_flags;
    flight.date = testdata::pack_date(26, 5, 11);
    flight.time = testdata::pack_time(9, 5, 0);
    flight.records = {testdata::RecordSpec().change(0, 1200).change(5, 300),
                      testdata::RecordSpec().repeat(3).change(1, -7)};
    desc.flights.push_back(flight);
  }
  return testdata::build_bytes(desc);
}

// The switches that ask for every kind of output of a conversion; "-p" only where the
// build has the chart pages.
std::vector<std::string> every_output() {
  if (DATMEND_PAGES) return {"-l", "-p"};
  return {"-l"};
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class OutputFolderCli : public ::testing::Test {
 protected:
  CliResult run(const std::vector<std::string>& args, bool unprivileged = false) {
    CliOptions options;
    options.working_dir = dir_.path();
    options.env = {{"TZ", "UTC0"}};
    options.unprivileged = unprivileged;
    return testing::run_datmend(args, options);
  }

  void make_directory(const std::string& name) {
    ASSERT_TRUE(std::filesystem::create_directory(dir_.file(name))) << name;
  }

  // Every file in `directory` (relative) with its bytes, but the data files named `except`.
  std::map<std::string, std::string> files_in(const std::string& directory,
                                              const std::vector<std::string>& except = {}) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file(directory))) {
      const std::string name = entry.path().filename().string();
      if (std::find(except.begin(), except.end(), name) != except.end()) continue;
      files[name] = dir_.read(directory + "/" + name);
    }
    return files;
  }

  // The names of the entries in `directory` (relative), sorted.
  std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file(directory))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir_;
};

// Converted once beside its input and once into each spelling of a folder, in one run, the
// same data file gives the same files, byte for byte; the input's own folder gets nothing.
TEST_F(OutputFolderCli, SameFilesAsBesideTheInput) {
  const Bytes input = file_with_flights({3, 4});
  make_directory("beside");
  make_directory("in");
  make_directory("sub");
  dir_.write("beside/R260511.DAT", input);
  dir_.write("in/R260511.DAT", input);
  for (const char* folder : {"o1", "o2", "o3", "o4"}) make_directory(folder);
  struct Case {
    std::string folder_arg;
    std::string folder;
  };
  const Case cases[] = {
      {"-oo1", "o1"},
      {"-Oo2/", "o2"},
      {"-o" + dir_.file("o3"), "o3"},
      {"-osub/../o4", "o4"},
  };
  for (const bool legacy : {false, true}) {
    const std::vector<std::string> switches =
        legacy ? std::vector<std::string>{"-r"} : every_output();
    for (const Case& c : cases) {
      const CliResult result =
          run(concat(switches, {"beside/R260511.DAT", c.folder_arg, "in/R260511.DAT"}));
      EXPECT_EQ(result.exit_status, 0) << c.folder_arg << result.output;
      EXPECT_EQ(result.output, stdout_text("beside/R260511.DAT\nin/R260511.DAT\n"));
      EXPECT_EQ(files_in(c.folder), files_in("beside", {"R260511.DAT"})) << c.folder_arg;
      EXPECT_EQ(names_in("in"), std::vector<std::string>{"R260511.DAT"}) << c.folder_arg;
    }
  }
  std::vector<std::string> expected = {"F00003-MEND.CSV", "F00004-MEND.CSV", "R260511-FLIGHTS.CSV",
                                       "R260511-MEND.DAT"};
  if (DATMEND_PAGES) {
    expected.insert(expected.end(),
                    {"F00003-MEND.HTML", "F00004-MEND.HTML", "R260511-FLIGHTS.HTML"});
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in("o1"), expected);
}

// Data on a read-only medium: beside the input nothing can be written, into a folder
// elsewhere every output of every file of a pattern can.
#ifndef _WIN32
TEST_F(OutputFolderCli, FromAReadOnlyFolder) {
  // Permission bits do not bind root: a root runner runs the program as "nobody".
  const bool unprivileged = testing::can_run_unprivileged();
  namespace fs = std::filesystem;
  fs::permissions(dir_.path(), fs::perms::all);
  make_directory("usb");
  make_directory("out");
  fs::permissions(dir_.file("out"), fs::perms::all);
  const Bytes first = file_with_flights({1, 2});
  const Bytes second = file_with_flights({7});
  dir_.write("usb/R1.DAT", first);
  dir_.write("usb/R2.JPI", second);
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(dir_.file("usb/R1.DAT"), read_only);
  fs::permissions(dir_.file("usb/R2.JPI"), read_only);
  fs::permissions(dir_.file("usb"), read_only | fs::perms::owner_exec | fs::perms::group_exec |
                                        fs::perms::others_exec);

  const CliResult beside = run({"usb/R*"}, unprivileged);
  EXPECT_EQ(beside.exit_status, 1);
  EXPECT_EQ(beside.output,
            "usb/R1.DAT\nUnable to open output file usb/F00001-MEND.CSV:\nPermission denied");

  const CliResult converted =
      run(concat({"-oout"}, concat(every_output(), {"usb/R*"})), unprivileged);
  EXPECT_EQ(converted.exit_status, 0) << converted.output;
  EXPECT_EQ(converted.output, "usb/R1.DAT\nusb/R2.JPI\n");
  std::vector<std::string> expected = {"F00001-MEND.CSV", "F00002-MEND.CSV", "F00007-MEND.CSV",
                                       "R1-FLIGHTS.CSV", "R2-FLIGHTS.CSV"};
  if (DATMEND_PAGES) {
    expected.insert(expected.end(), {"F00001-MEND.HTML", "F00002-MEND.HTML", "F00007-MEND.HTML",
                                     "R1-FLIGHTS.HTML", "R2-FLIGHTS.HTML"});
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in("out"), expected);

  const CliResult copied = run({"-r", "-oout", "usb/R*"}, unprivileged);
  EXPECT_EQ(copied.exit_status, 0) << copied.output;
  EXPECT_EQ(copied.output, "usb/R1.DAT\nusb/R2.JPI\n");
  EXPECT_TRUE(dir_.exists("out/R1-MEND.DAT"));
  EXPECT_TRUE(dir_.exists("out/R2-MEND.DAT"));

  EXPECT_EQ(names_in("usb"), (std::vector<std::string>{"R1.DAT", "R2.JPI"}));
  EXPECT_EQ(dir_.read_bytes("usb/R1.DAT"), first);
  EXPECT_EQ(dir_.read_bytes("usb/R2.JPI"), second);
}
#endif

// A folder that does not exist, or is a file, ends the run when the first data file after
// it is reached, after its path is printed and before anything of it is written.
TEST_F(OutputFolderCli, MissingFolder) {
  make_directory("out");
  const Bytes input = file_with_flights({5});
  dir_.write("a.DAT", input);
  dir_.write("b.DAT", file_with_flights({6}));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
    std::vector<std::string> in_out;  // what "out" holds afterwards
  };
  const Case cases[] = {
      {{"-omissing", "a.DAT"}, 1, "a.DAT\nUnable to find folder missing", {}},
      {{"-Omissing/", "-l", "a.DAT"}, 1, "a.DAT\nUnable to find folder missing/", {}},
      {{"-r", "-omissing", "a.DAT"}, 1, "a.DAT\nUnable to find folder missing", {}},
      {{"-oout/missing", "a.DAT"}, 1, "a.DAT\nUnable to find folder out/missing", {}},
      // A file is no folder.
      {{"-ob.DAT", "a.DAT"}, 1, "a.DAT\nUnable to find folder b.DAT", {}},
      // The files before it are converted.
      {{"-oout", "b.DAT", "-omissing", "a.DAT"},
       1,
       "b.DAT\na.DAT\nUnable to find folder missing",
       {"F00006-MEND.CSV"}},
      // Without a data file after it, the folder is never looked for.
      {{"-omissing"}, 0, "", {}},
      {{"-omissing", "none*.DAT"}, 1, "Unable to find file none*.DAT", {}},
  };
  for (const Case& c : cases) {
    const CliResult result = run(c.args);
    EXPECT_EQ(result.exit_status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.output, stdout_text(c.output)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(names_in("."), (std::vector<std::string>{"a.DAT", "b.DAT", "out"}))
        << ::testing::PrintToString(c.args);
    EXPECT_EQ(names_in("out"), c.in_out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(dir_.read_bytes("a.DAT"), input);
    std::filesystem::remove_all(dir_.file("out"));
    make_directory("out");
  }
}

TEST_F(OutputFolderCli, SwitchWithoutFolder) {
  dir_.write("a.DAT", file_with_flights({5}));
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const Case cases[] = {
      {{"-o"}, kNoFolder},
      {{"/O"}, kNoFolder},
      // The folder as a separate argument: the run ends at the -o.
      {{"-o", "."}, kNoFolder},
      {{"a.DAT", "-o", "a.DAT"}, std::string("a.DAT\n") + kNoFolder},
  };
  for (const Case& c : cases) {
    const CliResult result = run(c.args);
    EXPECT_EQ(result.exit_status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.output, stdout_text(c.output)) << ::testing::PrintToString(c.args);
  }
  // Only the file converted before the error wrote its CSV file, beside it.
  EXPECT_EQ(names_in("."), (std::vector<std::string>{"F00005-MEND.CSV", "a.DAT"}));
}

// A later "-o" replaces the earlier one for the files after it.
TEST_F(OutputFolderCli, LaterFolderWins) {
  for (const char* folder : {"in", "A", "B"}) make_directory(folder);
  dir_.write("in/1.DAT", file_with_flights({1}));
  dir_.write("in/2.DAT", file_with_flights({2}));
  const CliResult both = run({"-l", "-oA", "in/1.DAT", "-oB", "in/2.DAT"});
  EXPECT_EQ(both.exit_status, 0) << both.output;
  EXPECT_EQ(names_in("A"), (std::vector<std::string>{"1-FLIGHTS.CSV", "F00001-MEND.CSV"}));
  EXPECT_EQ(names_in("B"), (std::vector<std::string>{"2-FLIGHTS.CSV", "F00002-MEND.CSV"}));

  std::filesystem::remove_all(dir_.file("A"));
  std::filesystem::remove_all(dir_.file("B"));
  make_directory("B");
  // The earlier folder need not exist: only the one in force when a file is reached counts.
  const CliResult last = run({"-oA", "-oB", "in/1.DAT"});
  EXPECT_EQ(last.exit_status, 0) << last.output;
  EXPECT_EQ(names_in("B"), std::vector<std::string>{"F00001-MEND.CSV"});
  EXPECT_EQ(names_in("in"), (std::vector<std::string>{"1.DAT", "2.DAT"}));
}

// On POSIX an argument that begins with "/" and holds another "/" is a path, so a folder
// with a "/" in it is written with "-" there.
#ifndef _WIN32
TEST_F(OutputFolderCli, SlashFormOnPosix) {
  make_directory("out");
  dir_.write("a.DAT", file_with_flights({5}));
  const CliResult slash = run({"/oout", "a.DAT"});
  EXPECT_EQ(slash.exit_status, 0) << slash.output;
  EXPECT_EQ(names_in("out"), std::vector<std::string>{"F00005-MEND.CSV"});

  const std::string path_like = "/o" + dir_.file("out");
  const CliResult path = run({path_like, "a.DAT"});
  EXPECT_EQ(path.exit_status, 1);
  EXPECT_EQ(path.output, "Unable to find file " + path_like);
}
#endif

}  // namespace
}  // namespace datmend
