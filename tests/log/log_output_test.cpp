#include "log/flight_log.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/fatal_error.h"
#include "log/log_line.h"
#include "support/temp_dir.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

// A log for a data file "R260511.JPI" in a fresh directory, in the time zone UTC.
class FlightLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::set_time_zone("UTC0");
    state_.input_path = dir_.file("R260511.JPI");
    state_.config.model = 700;
    state_.config.feature_flags = 1u << 11;  // E1 alone
    state_.aircraft_number = "N1,\"X\"";
  }
  void TearDown() override { close_flight_log(log_); }

  // Flight `number`, starting 2026-05-11 13:05:00 UTC, with one row per E1 value.
  void log_flight(uint16_t number, std::initializer_list<int16_t> egt) {
    FlightHeader header;
    header.flight_number = number;
    header.interval = 2;
    const int64_t start = 1778504700;
    begin_log_flight(log_, state_, header, start);
    int64_t time = start;
    for (const int16_t value : egt) {
      SampleRecord sample;
      sample.values[0] = value;
      log_row(log_, time, sample, false);
      time += header.interval;
    }
    end_log_flight(log_, state_);
  }

  testing::ScopedTimeZone zone_;
  testing::TempDir dir_;
  FileState state_;
  FlightLog log_;
};

TEST(FlightLogPath, BesideTheInput) {
  struct Case {
    const char* input;
    const char* log;
  };
  const Case cases[] = {
      {"logs/R260511.JPI", "logs/R260511-FLIGHTS.CSV"},
      {"R260511.dat", "R260511-FLIGHTS.CSV"},
      {"C:\\data\\IN.DAT", "C:\\data\\IN-FLIGHTS.CSV"},
      {"d:x.dat", "d:x-FLIGHTS.CSV"},
      {"dir.v2/sub/in", "dir.v2/sub/in-FLIGHTS.CSV"},
      {"a.b.c", "a.b-FLIGHTS.CSV"},
      {".dat", "-FLIGHTS.CSV"},
  };
  for (const Case& c : cases) EXPECT_EQ(flight_log_path(c.input), c.log) << c.input;
}

TEST_F(FlightLogTest, EachLineIsOnDiskWhenItsFlightEnds) {
  open_flight_log(log_, state_);
  const std::string path = "R260511-FLIGHTS.CSV";
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES);

  log_flight(7, {1300, 1350, 1340});
  const std::string first =
      "R260511.JPI,\"N1,\"\"X\"\"\",700,7,2026-05-11,13:05:00,+00:00,2026-05-11T13:05:00Z,4,2,3,"
      "C,1350,E1,,,,,,,,,,,,,,0,0\r\n";
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES + first);

  // A flight in progress leaves nothing in the file.
  FlightHeader header;
  header.flight_number = 8;
  begin_log_flight(log_, state_, header, 1778504700);
  log_row(log_, 1778504700, SampleRecord{}, false);
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES + first);

  log_flight(9, {});
  close_flight_log(log_);
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES + first +
                                 "R260511.JPI,\"N1,\"\"X\"\"\",700,9,2026-05-11,13:05:00,+00:00,"
                                 "2026-05-11T13:05:00Z,0,2,0,C,,,,,,,,,,,,,,,,0,0\r\n");
}

TEST_F(FlightLogTest, OlderFileIsReplaced) {
  dir_.write("R260511-FLIGHTS.CSV", std::string(1000, 'x'));
  open_flight_log(log_, state_);
  close_flight_log(log_);
  EXPECT_EQ(dir_.read("R260511-FLIGHTS.CSV"), LOG_COLUMN_NAMES);
}

TEST_F(FlightLogTest, UnwritablePlaceIsFatal) {
  state_.input_path = dir_.file("missing/R1.DAT");
  try {
    open_flight_log(log_, state_);
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, "Unable to open output file " + dir_.file("missing/") +
                                 "R1-FLIGHTS.CSV:\nNo such file or directory");
  }
  EXPECT_FALSE(log_.file.is_open());
}

}  // namespace
}  // namespace datmend
