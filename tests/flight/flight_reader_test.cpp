/*
 * Tests FlightReader through a one-flight data file built by the data builder. Each read loads the
 * bytes, parses the header records, walks to the first flight region, opens it and reads rows.
 * Reading stops when read_row returns false or a fatal message is raised. Each row is reduced to
 * its time and the slot 0 value, or NA, and repeats_ notes which rows repeat the previous row. The
 * cases cover repeat rows, the order of repeat rows and the checksum check, an empty flight, the
 * interval range and header validation.
 */
#include "flight/flight_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "header/header_reader.h"
#include "support/data_builder.h"
#include "support/fatal_message.h"
#include "support/loaded_file.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;

// 2024-06-01 10:00:00 UTC.
constexpr int64_t START = 1717236000;

// Date and time 2024-06-01 10:00:00, so under the UTC zone set in SetUp the first row's time is
// START.
FlightSpec flight_at_ten(uint16_t number) {
  FlightSpec flight;
  flight.flight_number = number;
  flight.date = testdata::pack_date(24, 6, 1);
  flight.time = testdata::pack_time(10, 0, 0);
  return flight;
}

// One row as the outputs see it: its time and the value of slot 0 (E1), or "NA".
struct Row {
  int64_t time;
  std::string e1;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.time << ", " << row.e1 << "}";
}

// Reads the first flight of a file built from `flight`: every row until the end or the
// fatal message, which ends the list as a row of time -1.
class FlightReaderTest : public ::testing::Test {
 protected:
  // Packed dates and times are read in the local zone, so UTC is needed for rows to land on START.
  void SetUp() override { testing::set_time_zone("UTC0"); }

  std::vector<Row> read_all(const FlightSpec& flight) {
    DataFileSpec desc;
    desc.flights = {flight};
    const std::vector<uint8_t> bytes = testdata::build_bytes(desc);
    // The order matters: header records must be parsed before the region walk can find the flight.
    testing::load_bytes(state_, bytes);
    parse_header_records(state_);
    RegionWalk walk = start_region_walk(state_);
    FlightRegion region;
    EXPECT_TRUE(next_region(walk, state_, &region));
    std::vector<Row> rows;
    repeats_.clear();
    const std::optional<std::string> message = testing::fatal_message([&] {
      open_flight(reader_, state_, region);
      FlightRow row;
      while (read_row(reader_, &row)) {
        // Bit 0 of na_bits[0] marks slot 0 as not available.
        const bool na = (row.sample->na_bits[0] & 1) != 0;
        rows.push_back({row.time, na ? "NA" : std::to_string(row.sample->values[0])});
        repeats_ += row.repeats_previous ? 'R' : '.';
      }
    });
    // A fatal message ends the list as a row of time -1, so tests can compare rows and the error
    // in one vector.
    if (message) rows.push_back({-1, *message});
    return rows;
  }

  FileState state_;
  FlightReader reader_;
  std::string repeats_;  // per row read: 'R' when it repeats the previous row, else '.'

 private:
  testing::ScopedTimeZone zone_;
};

TEST_F(FlightReaderTest, RepeatRowsArePendingRowsOfThePreviousValues) {
  FlightSpec flight = flight_at_ten(3);
  flight.interval = 4;
  // Traced with interval 4 and a start value of 240: +10 gives 250, and two repeat rows of 250
  // come at +4 and +8. Then +5 gives 255 at +12, and NA comes at +16, with one repeat NA at +20.
  // The final -20 applies to the held 255, giving 235 at +24.
  flight.records = {RecordSpec().change(0, 10), RecordSpec().repeat(2).change(0, 5),
                    RecordSpec().not_available(0), RecordSpec().repeat(1).change(0, -20)};
  const std::vector<Row> expected = {
      {START, "250"},     {START + 4, "250"}, {START + 8, "250"},  {START + 12, "255"},
      {START + 16, "NA"}, {START + 20, "NA"}, {START + 24, "235"},
  };
  EXPECT_EQ(read_all(flight), expected);
  EXPECT_EQ(reader_.start_time, START);
  EXPECT_EQ(last_row_time(reader_), START + 24);
  EXPECT_EQ(reader_.header.flight_number, 3);
}

TEST_F(FlightReaderTest, RowsSayWhetherTheyRepeatThePreviousRow) {
  struct Case {
    std::vector<int> repeat_counts;  // one record each
    std::string repeats;
  };
  // For {0,2,0,1} the rows are: record one '.', then 'R','R','.' for record two, '.' for record
  // three, and 'R','.' for record four. With 255 repeats there are 256 rows in all.
  const Case cases[] = {
      {{0, 2, 0, 1}, ".RR..R."},
      // The first record's repeat rows show the start values: only the first has no row
      // before it.
      {{3, 0}, ".RR.."},
      {{0, 0, 0}, "..."},
      {{255}, "." + std::string(254, 'R') + "."},
  };
  for (const Case& c : cases) {
    FlightSpec flight = flight_at_ten(1);
    for (const int count : c.repeat_counts) {
      flight.records.push_back(RecordSpec().repeat(static_cast<uint8_t>(count)).change(0, 1));
    }
    read_all(flight);
    EXPECT_EQ(repeats_, c.repeats) << c.repeat_counts.size() << " records";
  }
}

TEST_F(FlightReaderTest, RepeatRowsComeOutBeforeTheirRecordIsChecked) {
  FlightSpec flight = flight_at_ten(1);
  RecordSpec damaged = RecordSpec().repeat(2).change(0, 1);
  // The third record is never reached: the two repeat rows are emitted at the default interval of
  // 6 before the damaged checksum stops the read.
  damaged.checksum = 0x5A;
  flight.records = {RecordSpec().change(0, 10), damaged, RecordSpec()};
  const std::vector<Row> expected = {
      {START, "250"}, {START + 6, "250"}, {START + 12, "250"}, {-1, "Data checksum failed"}};
  EXPECT_EQ(read_all(flight), expected);
}

TEST_F(FlightReaderTest, FlightWithoutRecords) {
  FlightSpec flight = flight_at_ten(1);
  flight.trailing = {0, 0, 0};  // too short for a record: ignored
  EXPECT_EQ(read_all(flight), std::vector<Row>{});
  // With no rows, the last row time is one default interval of 6 before the start.
  EXPECT_EQ(last_row_time(reader_), START - 6);
}

TEST_F(FlightReaderTest, IntervalOutsideTwoTo512IsSix) {
  // Stored intervals 0, 1 and 513 fall outside 2 to 512 and become 6. The header then reports the
  // interval actually used.
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 6}, {1, 6}, {2, 2}, {512, 512}, {513, 6}};
  for (const auto& [stored, used] : cases) {
    FlightSpec flight = flight_at_ten(1);
    flight.interval = stored;
    flight.records = {RecordSpec(), RecordSpec()};
    const std::vector<Row> expected = {{START, "240"}, {START + used, "240"}};
    EXPECT_EQ(read_all(flight), expected) << stored;
    EXPECT_EQ(reader_.header.interval, used) << stored;
  }
}

TEST_F(FlightReaderTest, OpeningChecksTheHeader) {
  struct Case {
    const char* label;
    FlightSpec flight;
    std::string message;
  };
  FlightSpec bad_checksum = flight_at_ten(1);
  bad_checksum.header_checksum = 0;
  FlightSpec other_number = flight_at_ten(1);
  other_number.header_flight_number = 2;
  // Each header fault must stop the read before any row comes out.
  const Case cases[] = {
      {"header checksum", bad_checksum, "Flight header checksum failed"},
      {"flight number", other_number,
       "Flight numbers don't match (2 header, 1 data), invalid file"},
  };
  for (const Case& c : cases) {
    const std::vector<Row> expected = {{-1, c.message}};
    EXPECT_EQ(read_all(c.flight), expected) << c.label;
  }
}

}  // namespace
}  // namespace datmend
