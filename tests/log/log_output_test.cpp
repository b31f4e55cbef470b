/*
 * Tests the flight-log writer. flight_log_path names the CSV beside the input, and the fixture
 * drives begin_file, begin_flight, write_row, end_flight and end_file against a temporary
 * directory. begin_file writes the column names at once, and each ended flight appends its line. A
 * flight still open writes nothing. Also checked: replacing an older file, turning the log off,
 * and a fatal error when the directory is missing.
 */
#include "log/log_output.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal_error.h"
#include "log/log_line.h"
#include "support/temp_dir.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

// A log for a data file "R260511.JPI" in a fresh directory, in the time zone UTC.
class LogOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // UTC0 makes the local date and time equal the UTC start, so the offset prints "+00:00".
    testing::set_time_zone("UTC0");
    state_.input_path = dir_.file("R260511.JPI");
    state_.config.model = 700;
    state_.config.feature_flags = 1u << 11;  // E1 alone
    // A comma and quotes in the aircraft number make every line show the quoted form "N1,""X""".
    state_.aircraft_number = "N1,\"X\"";
    options_.flight_log = true;
    // File operations are carried out at once, as on one thread.
    lane_.writer = &writer_;
    log_.lane = &lane_;
  }
  // Runs after every test, whether it ended normally or by an exception.
  void TearDown() override { finish_after_error(log_); }

  // Flight `number`, starting 2026-05-11 13:05:00 UTC, with one row per E1 value.
  void log_flight(uint16_t number, std::initializer_list<int16_t> egt) {
    FlightHeader header;
    header.flight_number = number;
    header.interval = 2;
    const int64_t start = 1778504700;
    begin_flight(log_, header, start);
    FlightRow row;
    row.time = start;
    for (const int16_t value : egt) {
      SampleRecord sample;
      sample.values[0] = value;
      row.sample = &sample;
      write_row(log_, row);
      row.time += header.interval;
    }
    // row.time has already moved one interval past the last row. With three values the end is
    // start + 4, giving duration 4. With none it is start - 2, and the line shows duration 0.
    end_flight(log_, row.time - header.interval);
  }

  testing::ScopedTimeZone zone_;
  testing::TempDir dir_;
  FileState state_;
  Options options_;
  FileWriter writer_;
  OpLane lane_;
  LogOutput log_;
};

// Only the extension of the last name component is dropped: dots in directories stay. "/", "\" and
// a drive colon all end the directory part, and ".dat" leaves just "-FLIGHTS.CSV".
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
  for (const Case& c : cases) EXPECT_EQ(flight_log_path(c.input, ""), c.log) << c.input;
}

TEST_F(LogOutputTest, EachLineIsOnDiskWhenItsFlightEnds) {
  begin_file(log_, state_, options_);
  const std::string path = "R260511-FLIGHTS.CSV";
  // The header is on disk as soon as begin_file returns, before any flight.
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES);

  log_flight(7, {1300, 1350, 1340});
  const std::string first =
      "R260511.JPI,\"N1,\"\"X\"\"\",700,7,2026-05-11,13:05:00,+00:00,2026-05-11T13:05:00Z,4,2,3,"
      "C,1350,E1,,,,,,,,,,,,,,0,0\r\n";
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES + first);

  // A flight in progress leaves nothing in the file.
  FlightHeader header;
  header.flight_number = 8;
  begin_flight(log_, header, 1778504700);
  const SampleRecord sample;
  write_row(log_, FlightRow{1778504700, &sample, false});
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES + first);

  // Flight 9 begins while flight 8 is still open. Only flight 9's line appears, with 0 rows and
  // empty figures.
  log_flight(9, {});
  end_file(log_);
  EXPECT_EQ(dir_.read(path), LOG_COLUMN_NAMES + first +
                                 "R260511.JPI,\"N1,\"\"X\"\"\",700,9,2026-05-11,13:05:00,+00:00,"
                                 "2026-05-11T13:05:00Z,0,2,0,C,,,,,,,,,,,,,,,,0,0\r\n");
}

TEST_F(LogOutputTest, OlderFileIsReplaced) {
  // The 1000 bytes must vanish entirely, so the log is truncated, not appended to.
  dir_.write("R260511-FLIGHTS.CSV", std::string(1000, 'x'));
  begin_file(log_, state_, options_);
  end_file(log_);
  EXPECT_EQ(dir_.read("R260511-FLIGHTS.CSV"), LOG_COLUMN_NAMES);
}

TEST_F(LogOutputTest, WithoutTheSwitchNothingIsWritten) {
  options_.flight_log = false;
  begin_file(log_, state_, options_);
  log_flight(7, {1300});
  end_file(log_);
  EXPECT_FALSE(log_.writing);
  EXPECT_FALSE(dir_.exists("R260511-FLIGHTS.CSV"));
}

TEST_F(LogOutputTest, UnwritablePlaceIsFatal) {
  // The parent directory does not exist. The error names the full log path, then the system's
  // reason after a newline, and it leaves nothing open or writing.
  state_.input_path = dir_.file("missing/R1.DAT");
  try {
    begin_file(log_, state_, options_);
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, "Unable to open output file " + dir_.file("missing/") +
                                 "R1-FLIGHTS.CSV:\nNo such file or directory");
  }
  EXPECT_FALSE(log_.writing);
  EXPECT_FALSE(writer_.files[LOG_FILE].is_open());
}

}  // namespace
}  // namespace datmend
