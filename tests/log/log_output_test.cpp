#include "log/log_output.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal_error.h"
#include "log/log_line.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

std::string names_line() {
  std::string names;
  append_log_names(names);
  return names;
}

// A log for a data file "R260511.JPI" in a fresh directory, its operations carried out at
// once.
class LogOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facts_.output_directory = dir_.path() + "/";
    facts_.stem = "R260511";
    options_.flight_log = true;
    sink_.writer = &writer_;
  }
  void TearDown() override { finish_after_error(log_); }

  FlightSummary flight(uint16_t number) {
    FlightSummary summary;
    summary.file = "R260511.JPI";
    summary.aircraft = "N1,\"X\"";
    summary.flight = number;
    summary.start_utc = "2026-05-11T13:05:00Z";
    return summary;
  }

  testing::TempDir dir_;
  FileFacts facts_;
  Options options_;
  RunSettings settings_;
  FileWriter writer_;
  OpSink sink_;
  LogOutput log_;
};

TEST_F(LogOutputTest, EachLineIsOnDiskWhenItsFlightIsAdded) {
  begin_file(log_, facts_, options_, settings_, sink_);
  const std::string path = "R260511-FLIGHTS.CSV";
  EXPECT_EQ(dir_.read(path), names_line());

  add_flight(log_, flight(7));
  std::string lines = names_line();
  append_log_line(lines, flight(7));
  EXPECT_EQ(dir_.read(path), lines);

  add_flight(log_, flight(9));
  end_file(log_);
  append_log_line(lines, flight(9));
  EXPECT_EQ(dir_.read(path), lines);
  EXPECT_NE(lines.find("\r\nR260511.JPI,\"N1,\"\"X\"\"\",0,9,"), std::string::npos);
}

TEST_F(LogOutputTest, OlderFileIsReplaced) {
  dir_.write("R260511-FLIGHTS.CSV", std::string(1000, 'x'));
  begin_file(log_, facts_, options_, settings_, sink_);
  end_file(log_);
  EXPECT_EQ(dir_.read("R260511-FLIGHTS.CSV"), names_line());
}

TEST_F(LogOutputTest, WithoutTheSwitchNothingIsWritten) {
  options_.flight_log = false;
  begin_file(log_, facts_, options_, settings_, sink_);
  add_flight(log_, flight(7));
  end_file(log_);
  EXPECT_FALSE(dir_.exists("R260511-FLIGHTS.CSV"));
}

TEST_F(LogOutputTest, UnwritablePlaceIsFatal) {
  facts_.output_directory = dir_.file("missing/");
  try {
    begin_file(log_, facts_, options_, settings_, sink_);
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, "Unable to open output file " + dir_.file("missing/") +
                                 "R260511-FLIGHTS.CSV:\nNo such file or directory");
  }
  EXPECT_FALSE(log_.active);
  EXPECT_FALSE(writer_.files[LOG_FILE].is_open());
}

}  // namespace
}  // namespace datmend
