// Worker threads as the system grants them, end to end: a run that may start no thread at
// all converts on its main thread alone and writes the same files.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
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
using testing::TempDir;

// Nine flights of 14,000 records: over the flight data below which a file is
// converted without workers.
DataFileSpec long_flights() {
  DataFileSpec spec;
  spec.feature_flags = 0x0A11F8FD;  // E1-E6, C1-C6, OIL, OAT, BAT, FF, USD, MARK
  for (uint16_t number = 1; number <= 9; ++number) {
    FlightSpec flight;
    flight.flight_number = number;
    flight.flags = spec.feature_flags;
    flight.date = testdata::pack_date(26, 6, number);
    flight.time = testdata::pack_time(8, 0, 0);
    flight.records.push_back(RecordSpec().change(0, 1000).change(8, 120).change(23, 80));
    for (int i = 0; i < 14000; ++i) {
      flight.records.push_back(
          RecordSpec().change(i % 6, i % 2 == 0 ? 3 : -3).change(8 + i % 6, 1));
    }
    spec.flights.push_back(flight);
  }
  return spec;
}

std::map<std::string, std::string> files_of(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.list()) files[name] = dir.read(name);
  return files;
}

TEST(ThreadsCli, NoThreadToBeHadMeansTheMainThreadAlone) {
  DATMEND_SKIP_WITHOUT_PAGES();
  if (!testing::can_run_unprivileged()) GTEST_SKIP() << "needs root to run as another user";
  const std::vector<uint8_t> input = testdata::build_bytes(long_flights());
  ASSERT_GT(input.size(), size_t{1} << 20);
  std::map<std::string, std::string> expected;
  for (const uint64_t processes : {uint64_t{0}, uint64_t{1}}) {
    TempDir dir;
    dir.write("IN.DAT", input);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    CliOptions options;
    options.working_dir = dir.path();
    // The leak check of a sanitizer build runs on a thread of its own, which this run may
    // not start either.
    options.env = {{"TZ", "UTC0"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    options.unprivileged = true;
    options.process_limit = processes;
    const CliResult result = testing::run_datmend({"-l", "-p", "IN.DAT"}, options);
    EXPECT_EQ(result.exit_status, 0) << processes << "\n" << result.output;
    EXPECT_EQ(result.output, "IN.DAT\n") << processes;
    const std::map<std::string, std::string> files = files_of(dir);
    if (processes == 0) {
      expected = files;
      EXPECT_EQ(expected.size(), 21u);  // 9 CSV files, 9 pages, the log, its page, the input
    } else {
      EXPECT_TRUE(files == expected) << "the files differ with no thread to be had";
    }
  }
}

// Less and less memory to map, as "ulimit -v" gives it: threads whose stacks cannot be had,
// blocks that cannot be allocated, in a worker or on the main thread. Every run either
// converts the whole file or ends with the program's message and status 1, never by a
// signal, and leaves no temporary file.
TEST(ThreadsCli, MemoryRunningOutEndsTheRunWithItsMessage) {
  DATMEND_SKIP_WITHOUT_PAGES();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer maps far more memory than any limit here allows";
#endif
  if (std::getenv("DATMEND_TEST_WRAPPER") != nullptr) {
    GTEST_SKIP() << "the wrapper (valgrind) maps more memory than any limit here allows";
  }
  const std::vector<uint8_t> input = testdata::build_bytes(long_flights());
  int converted = 0;
  int refused = 0;
  for (const uint64_t mebibytes : {10, 11, 12, 13, 14, 16, 20, 24, 32, 64}) {
    TempDir dir;
    dir.write("IN.DAT", input);
    CliOptions options;
    options.working_dir = dir.path();
    options.env = {{"TZ", "UTC0"}};
    options.memory_limit = mebibytes << 20;
    const CliResult result = testing::run_datmend({"-l", "-p", "IN.DAT"}, options);
    ASSERT_NE(result.exit_status, -1) << mebibytes << " MiB: ended by a signal";
    if (result.exit_status == 0) {
      ++converted;
      EXPECT_EQ(result.output, "IN.DAT\n") << mebibytes;
    } else {
      ++refused;
      EXPECT_EQ(result.exit_status, 1) << mebibytes;
      EXPECT_EQ(result.output.rfind("IN.DAT\nMemory allocation failed", 0), 0u)
          << mebibytes << " MiB: " << result.output;
    }
    for (const std::string& name : dir.list()) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << mebibytes << " MiB: " << name;
    }
  }
  // The limits run from too little for anything to enough for all.
  EXPECT_GT(converted, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace datmend

#endif  // _WIN32
