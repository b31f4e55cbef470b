// "-k": a damaged data file is reported and the run goes on with the next; the run ends
// with status 1 and a count of the failed files. Errors that cannot be confined to one file
// still end the run.
#include <gtest/gtest.h>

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
using testing::CliResult;
using testing::run_in;
using testing::sorted;
using testing::stdout_text;
using testing::TempDir;

// E1, C1 and the mark field.
constexpr uint32_t kFlags = (1u << 11) | (1u << 2);

FlightSpec flight(uint16_t number) {
  FlightSpec spec;
  spec.flight_number = number;
  spec.flags = kFlags;
  spec.date = testdata::pack_date(26, 5, 11);
  spec.time = testdata::pack_time(9, number % 24, 0);
  spec.records = {RecordSpec().change(0, 1000).change(8, 100), RecordSpec().change(0, 5).repeat(3),
                  RecordSpec().change(8, -2)};
  return spec;
}

DataFileSpec file_of(std::vector<uint16_t> numbers) {
  DataFileSpec spec;
  spec.feature_flags = kFlags;
  for (const uint16_t number : numbers) spec.flights.push_back(flight(number));
  return spec;
}

// A.DAT (flights 1, 2), B.DAT (3, 4, the second damaged by a record checksum) and C.DAT (5).
void write_three(const TempDir& dir) {
  dir.write("A.DAT", testdata::build_bytes(file_of({1, 2})));
  DataFileSpec b = file_of({3, 4});
  b.flights[1].records[1].checksum = 0x11;
  dir.write("B.DAT", testdata::build_bytes(b));
  dir.write("C.DAT", testdata::build_bytes(file_of({5})));
}

size_t lines_of(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(KeepGoingCli, ADamagedFileIsReportedAndTheRunGoesOn) {
  DATMEND_SKIP_WITHOUT_PAGES();
  TempDir dir;
  write_three(dir);
  const CliResult result = run_in(dir, {"-k", "-l", "-p", "*.DAT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output,
            stdout_text("A.DAT\nB.DAT\nData checksum failed\nC.DAT\n1 of 3 files failed\n"));
  // The damaged file's flight before the error keeps its files, the failed one keeps the rows
  // written before the error and gets no page; the later file is converted whole.
  for (const char* name : {"F00001-MEND.CSV", "F00002-MEND.CSV", "F00003-MEND.CSV",
                           "F00004-MEND.CSV", "F00005-MEND.CSV", "F00003-MEND.HTML",
                           "F00005-MEND.HTML", "B-FLIGHTS.HTML", "C-FLIGHTS.HTML"}) {
    EXPECT_TRUE(dir.exists(name)) << name;
  }
  EXPECT_FALSE(dir.exists("F00004-MEND.HTML"));
  EXPECT_NE(dir.read("F00004-MEND.CSV").find("\"Duration  0.00Hours"), std::string::npos);
  EXPECT_EQ(lines_of(dir.read("A-FLIGHTS.CSV")), 3u);
  EXPECT_EQ(lines_of(dir.read("B-FLIGHTS.CSV")), 2u);
  EXPECT_EQ(lines_of(dir.read("C-FLIGHTS.CSV")), 2u);
  for (const std::string& name : dir.list()) EXPECT_EQ(name.find(".tmp"), std::string::npos);
}

TEST(KeepGoingCli, WithoutTheSwitchTheRunStops) {
  TempDir dir;
  write_three(dir);
  const CliResult result = run_in(dir, {"-l", "*.DAT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, stdout_text("A.DAT\nB.DAT\n") + "Data checksum failed");
  EXPECT_FALSE(dir.exists("F00005-MEND.CSV"));
  EXPECT_FALSE(dir.exists("C-FLIGHTS.CSV"));
}

TEST(KeepGoingCli, EveryKindOfDamagedInput) {
  TempDir dir;
  dir.write("1.DAT", testdata::build_bytes(file_of({1})));
  dir.write("2.DAT", std::string("$C,700,0,0,0,300*00\r\n"));  // a wrong header checksum
  dir.write("3.DAT", std::string());                           // nothing to read
  DataFileSpec cut = file_of({4});
  cut.after_flights.clear();  // the flight data ends with the file
  dir.write("4.DAT", testdata::build_bytes(cut));
  std::filesystem::create_directory(dir.file("5.DAT"));  // a folder the pattern matches
  dir.write("6.DAT", testdata::build_bytes(file_of({6})));
  const CliResult result = run_in(dir, {"-k", "?.DAT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, stdout_text("1.DAT\n2.DAT\nHeader checksum failed: $C,700,0,0,0,300*00\n"
                                       "3.DAT\nError reading file 3.DAT\nNo such file or "
                                       "directory\n4.DAT\nData ends unexpectedly\n5.DAT\n"
                                       "Unable to open file 5.DAT\nPermission denied\n6.DAT\n"
                                       "4 of 6 files failed\n"));
  EXPECT_TRUE(dir.exists("F00001-MEND.CSV"));
  EXPECT_TRUE(dir.exists("F00006-MEND.CSV"));
}

TEST(KeepGoingCli, AnOutputThatCannotBeWrittenStillEndsTheRun) {
  TempDir dir;
  write_three(dir);
  std::filesystem::create_directory(dir.file("F00001-MEND.CSV"));
  const CliResult result = run_in(dir, {"-k", "*.DAT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(
      result.output.rfind(stdout_text("A.DAT\nUnable to open output file F00001-MEND.CSV:\n"), 0),
      0u)
      << result.output;
  EXPECT_FALSE(dir.exists("F00003-MEND.CSV"));
  EXPECT_EQ(result.output.find("files failed"), std::string::npos);
}

TEST(KeepGoingCli, NothingFailsNothingChanges) {
  TempDir dir;
  dir.write("A.DAT", testdata::build_bytes(file_of({1, 2})));
  const CliResult result = run_in(dir, {"-k", "A.DAT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, stdout_text("A.DAT\n"));
}

}  // namespace
}  // namespace datmend
