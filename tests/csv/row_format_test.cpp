/*
 * Checks the data-row formatter. plan_data_row picks columns from a model and a flag word, and
 * format_data_row writes one CSV row into a fixed buffer. The first tests pin down number forms,
 * times without leading zeros, NA marks, twin slots with no value, and the longest row.
 * RowWriterTest then writes whole flights through the CSV output and compares them byte for byte
 * with reference_row. It does this across time zones and clock changes, with random samples and
 * with samples that nearly repeat.
 */
#include "csv/row_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "columns/column_table.h"
#include "csv/csv_output.h"
#include "flight/flight_format.h"
#include "platform/platform.h"
#include "support/temp_dir.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

// These models are passed to plan_data_row; the test labels call them single engine and twin.
constexpr uint16_t kSingle = 700;
constexpr uint16_t kTwin = 760;

void set_na(SampleRecord& sample, int slot) {
  // A slot's NA flag is bit slot%8 of byte slot/8. For example, slot 20 sets bit 4 of byte 2.
  sample.na_bits[slot / 8] |= static_cast<uint8_t>(1 << (slot % 8));
}

std::string format_row(const RowPlan& plan, const TimeOfDay& time_of_day,
                       const SampleRecord& sample) {
  char row[MAX_ROW_BYTES];
  RowMemo memo;  // remembers nothing yet: every field is formatted
  const char* end = format_data_row(plan, memo, time_of_day, sample, row);
  // format_data_row returns the end of what it wrote rather than a terminator, so the string is
  // built from the pointer range.
  return std::string(static_cast<const char*>(row), end);
}

// Every slot and dif hold `value`, so each kind of field shows it once.
SampleRecord filled(int16_t value) {
  SampleRecord sample;
  // Filling MARK_SLOT too means the mark field follows `value`: nonzero gives "S".
  sample.values.fill(value);
  sample.dif = {value, value};
  return sample;
}

TEST(RowFormat, NumberForms) {
  // Bits 0, 11, 12, 26, 27 and 30: E1, E2, DIF, BAT, FF, USD, RPM, MAP, HP; the fields are
  // E1, E2 and DIF (divisor 1), BAT, FF and USD (tenths), RPM, MAP (tenths) and HP.
  RowPlan plan;
  plan_data_row(plan, kSingle, 0x4C001801);
  ASSERT_EQ(plan.count, 9u);
  struct Case {
    int16_t value;
    const char* fields;  // after the time, before the mark field
  };
  const Case cases[] = {
      {0, "0,0,0,0,0,0,0,0,0"},
      {5, "5,5,5,0.5,0.5,0.5,5,0.5,5"},
      {9, "9,9,9,0.9,0.9,0.9,9,0.9,9"},
      {10, "10,10,10,1,1,1,10,1,10"},
      {99, "99,99,99,9.9,9.9,9.9,99,9.9,99"},
      {100, "100,100,100,10,10,10,100,10,100"},
      {120, "120,120,120,12,12,12,120,12,120"},
      {142, "142,142,142,14.2,14.2,14.2,142,14.2,142"},
      {999, "999,999,999,99.9,99.9,99.9,999,99.9,999"},
      {1000, "1000,1000,1000,100,100,100,1000,100,1000"},
      {1001, "1001,1001,1001,100.1,100.1,100.1,1001,100.1,1001"},
      {9999, "9999,9999,9999,999.9,999.9,999.9,9999,999.9,9999"},
      {10000, "10000,10000,10000,1000,1000,1000,10000,1000,10000"},
      {10010, "10010,10010,10010,1001,1001,1001,10010,1001,10010"},
      {32767, "32767,32767,32767,3276.7,3276.7,3276.7,32767,3276.7,32767"},
      {-1, "-1,-1,-1,-0.1,-0.1,-0.1,-1,-0.1,-1"},
      {-5, "-5,-5,-5,-0.5,-0.5,-0.5,-5,-0.5,-5"},
      {-7, "-7,-7,-7,-0.7,-0.7,-0.7,-7,-0.7,-7"},
      {-15, "-15,-15,-15,-1.5,-1.5,-1.5,-15,-1.5,-15"},
      {-20, "-20,-20,-20,-2,-2,-2,-20,-2,-20"},
      {-1000, "-1000,-1000,-1000,-100,-100,-100,-1000,-100,-1000"},
      {-32768, "-32768,-32768,-32768,-3276.8,-3276.8,-3276.8,-32768,-3276.8,-32768"},
  };
  for (const Case& c : cases) {
    // The mark field prints "S" for a nonzero value and is empty otherwise.
    const std::string mark = c.value != 0 ? ",\"S\"\r\n" : ",\r\n";
    // The time {9, 5, 0} prints as "9:5:0", without padding.
    EXPECT_EQ(format_row(plan, {9, 5, 0}, filled(c.value)),
              std::string("\"9:5:0\",") + c.fields + mark)
        << c.value;
  }
}

TEST(RowFormat, TimeOfDayWithoutLeadingZeros) {
  RowPlan plan;
  plan_data_row(plan, kSingle, 0);
  const SampleRecord none = filled(0);
  EXPECT_EQ(format_row(plan, {0, 0, 0}, none), "\"0:0:0\",\r\n");
  EXPECT_EQ(format_row(plan, {9, 5, 0}, none), "\"9:5:0\",\r\n");
  EXPECT_EQ(format_row(plan, {10, 59, 7}, none), "\"10:59:7\",\r\n");
  EXPECT_EQ(format_row(plan, {23, 59, 59}, none), "\"23:59:59\",\r\n");
}

TEST(RowFormat, NotAvailable) {
  // E1, E2, DIF and BAT; E1 and BAT marked NA. DIF prints its value whatever the marks.
  RowPlan plan;
  plan_data_row(plan, kSingle, 0x1801);
  SampleRecord sample = filled(-32768);
  set_na(sample, 0);
  set_na(sample, 20);
  set_na(sample, 16);  // the mark field reads the value, not the mark
  // With only slots 0, 20 and 16 marked, E1 and BAT print NA, E2 and DIF print the value, and the
  // mark is S because -32768 is nonzero.
  EXPECT_EQ(format_row(plan, {1, 2, 3}, sample), "\"1:2:3\",\"NA\",-32768,-32768,\"NA\",\"S\"\r\n");
  // With every bit set, E2 turns NA as well, but DIF still prints its value.
  sample.na_bits.fill(0xFF);
  EXPECT_EQ(format_row(plan, {1, 2, 3}, sample), "\"1:2:3\",\"NA\",\"NA\",-32768,\"NA\",\"S\"\r\n");
}

TEST(RowFormat, MarksOfSlotsNoColumnPrintsChangeNothing) {
  // E1, E2, DIF and BAT (tenths); every other slot marked NA.
  RowPlan plan;
  plan_data_row(plan, kSingle, 0x1801);
  SampleRecord sample = filled(142);
  sample.na_bits.fill(0xFF);
  // NA is cleared only for slots 0, 1 and 20, which the plan prints; no other slot's mark may
  // reach the row.
  for (const int slot : {0, 1, 20}) {
    sample.na_bits[slot / 8] &= static_cast<uint8_t>(~(1 << (slot % 8)));
  }
  EXPECT_EQ(format_row(plan, {1, 2, 3}, sample), "\"1:2:3\",142,142,142,14.2,\"S\"\r\n");
  set_na(sample, 1);
  EXPECT_EQ(format_row(plan, {1, 2, 3}, sample), "\"1:2:3\",142,\"NA\",142,14.2,\"S\"\r\n");
}

TEST(RowFormat, TwinSecondEngineE7ToC9HaveNoSlot) {
  // Bits 17 and 8: E7 and C7, which lie in the second engine's slot range.
  RowPlan plan;
  plan_data_row(plan, kTwin, (1u << 17) | (1u << 8));
  SampleRecord sample = filled(0);
  // The first engine's E7 and C7 read slots 24 and 27. The second engine's have no slot, so they
  // print NA although no NA bit is set.
  sample.values[24] = 1401;
  sample.values[27] = 402;
  EXPECT_EQ(format_row(plan, {1, 2, 3}, sample), "\"1:2:3\",1401,402,\"NA\",\"NA\",\r\n");
}

TEST(RowFormat, LongestRowFits) {
  RowPlan plan;
  plan_data_row(plan, kTwin, 0xFFFFFFFF);
  // The twin model with every flag gives the most columns, and filled(-32768) gives the widest
  // value in each.
  ASSERT_EQ(plan.count, 59u);
  const std::string row = format_row(plan, {23, 59, 59}, filled(-32768));
  EXPECT_LT(row.size(), MAX_ROW_BYTES - 4);  // the digit copies may run 3 bytes further
  EXPECT_EQ(row.substr(0, 20), "\"23:59:59\",-32768,-3");
}

// The rules written out plainly, one snprintf per field and a full time-zone conversion
// per row, to check the fast writer against.
std::string reference_row(uint16_t model, uint32_t flags, int64_t row_time,
                          const SampleRecord& sample) {
  std::string row;
  char field[64];
  const std::optional<platform::LocalTime> local = platform::calendar_to_local(row_time);
  EXPECT_TRUE(local.has_value());
  std::snprintf(field, sizeof field, "\"%d:%d:%d\"", local->hour, local->minute, local->second);
  row += field;
  // A twin runs two passes over the column table, one per engine, each choosing its own columns
  // and slots.
  for (int pass = 0; pass < engine_count(model); ++pass) {
    for (int r = 0; r < DATA_COLUMN_COUNT; ++r) {
      const ColumnDef& column = column_table[r];
      if (!column_selected(column, pass, flags, model)) continue;
      const int32_t slot = column_slot(column, pass);
      // DIF prints dif[pass] and ignores every NA bit.
      if (slot == DIF_COLUMN) {
        std::snprintf(field, sizeof field, ",%d", sample.dif[pass]);
      } else if (slot == ABSENT_SLOT || test_bit(sample.na_bits.data(), slot)) {
        std::snprintf(field, sizeof field, ",\"NA\"");
      } else if (column.divisor == 10) {
        const int v = sample.values[slot];
        // The value is split by magnitude so the sign survives. For -5, v/10 would be 0, but here
        // it prints "-0.5". int holds 32768, so -32768 gives "-3276.8".
        const int magnitude = v < 0 ? -v : v;
        // Whole tenths drop ".0": -20 prints "-2" and 100 prints "10".
        if (magnitude % 10 != 0) {
          std::snprintf(field, sizeof field, ",%s%d.%d", v < 0 ? "-" : "", magnitude / 10,
                        magnitude % 10);
        } else {
          std::snprintf(field, sizeof field, ",%s%d", v < 0 ? "-" : "", magnitude / 10);
        }
      } else {
        std::snprintf(field, sizeof field, ",%d", sample.values[slot]);
      }
      row += field;
    }
  }
  // The mark is read from the value in MARK_SLOT, not from its NA bit.
  row += sample.values[MARK_SLOT] != 0 ? ",\"S\"" : ",";
  row += "\r\n";
  return row;
}

int16_t random_value(std::mt19937& random) {
  // The mix is: 1 in 6 any 16-bit value, 1 in 6 the minimum, 1 in 6 whole tenths, 1 in 6 from -20
  // to 20, and 2 in 6 from 0 to 1999.
  switch (random() % 6) {
    case 0:
      return static_cast<int16_t>(random());  // anything
    case 1:
      return -32768;
    case 2:
      // 10 * (0..199) - 1000 gives -1000 up to 990 in steps of 10.
      return static_cast<int16_t>(10 * static_cast<int>(random() % 200) - 1000);  // whole tenths
    case 3:
      return static_cast<int16_t>(static_cast<int>(random() % 41) - 20);
    default:
      return static_cast<int16_t>(random() % 2000);
  }
}

SampleRecord random_sample(std::mt19937& random) {
  SampleRecord sample;
  for (int16_t& value : sample.values) value = random_value(random);
  for (int16_t& dif : sample.dif) dif = random_value(random);
  for (int slot = 0; slot < VALUE_SLOTS; ++slot) {
    // Each slot is marked NA with a chance of 1 in 8.
    if (random() % 8 == 0) set_na(sample, slot);
  }
  // Half the samples get a zero mark, so both forms of the mark field appear.
  if (random() % 2 == 0) sample.values[MARK_SLOT] = 0;
  return sample;
}

class RowWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.input_path = dir_.file("IN.DAT");
    // fixed_now is pinned, so the header lines do not depend on the clock.
    settings_.fixed_now = 0;
    sink_.writer = &writer_;
  }
  // Runs after every test, also one that stopped inside a flight.
  void TearDown() override { close_csv_file(csv_); }

  // Writes `samples` as one flight's rows from `start` and returns the rows of the file.
  std::string write_rows(uint16_t model, uint32_t flags, int64_t start, uint16_t interval,
                         const std::vector<SampleRecord>& samples) {
    state_.config.model = model;
    state_.config.feature_flags = flags;
    FlightHeader header;
    header.flight_number = 1;
    header.flags = flags;
    header.interval = interval;
    // The order is required: facts from the state and options, begin_file, open by flight number,
    // then the header before any row.
    build_file_facts(facts_, state_, options_);
    begin_file(csv_, facts_, settings_, sink_);
    open_csv_file(csv_, header.flight_number);
    write_csv_header(csv_, header);
    // The rows' local times come from one clock per flight, as the flight reader keeps it.
    LocalClock clock;
    for (size_t i = 0; i < samples.size(); ++i) {
      FlightRow row;
      row.time = start + static_cast<int64_t>(i) * interval;
      row.sample = &samples[i];
      // One clock carries across the flight's rows; the reference converts each row from scratch.
      EXPECT_TRUE(local_time_of_day(clock, row.time, &row.local));
      write_data_row(csv_, row);
    }
    close_csv_file(csv_);
    const std::string file = dir_.read("F00001-MEND.CSV");
    // Rows start after the CRLF that ends the column-name line containing "TIME".
    const size_t rows = file.find("\r\n", file.find("\"TIME\"")) + 2;
    return file.substr(rows);
  }

  testing::TempDir dir_;
  FileState state_;
  Options options_;
  FileFacts facts_;
  RunSettings settings_;
  FileWriter writer_;
  OpSink sink_;  // carries the file operations out at once
  CsvOutput csv_;

 private:
  testing::ScopedTimeZone zone_;
};

TEST_F(RowWriterTest, SameBytesAsThePlainRules) {
  struct Case {
    const char* label;
    const char* zone;
    uint16_t model;
    uint32_t flags;  // 0: a random set
    int64_t start;
    uint16_t interval;
    int rows;
  };
  const Case cases[] = {
      {"midnight in UTC, single engine, every column", "UTC0", kSingle, 0xFFFFFFFF, 1715471400, 7,
       400},
      {"New York spring forward, twin, every column", testing::NEW_YORK_TZ, kTwin, 0xFFFFFFFF,
       1710048600, 7, 2500},
      {"New York fall back, single engine", testing::NEW_YORK_TZ, kSingle, 0, 1730607000, 13, 2000},
      {"New York fall back, twin", testing::NEW_YORK_TZ, kTwin, 0, 1730607000, 6, 1500},
      {"1965 in New York: before 1970 and across its spring change", testing::NEW_YORK_TZ, kSingle,
       0xFFFFFFFF, -148287600, 512, 3000},
      {"half-hour change on Lord Howe Island", testing::LORD_HOWE_TZ, kTwin, 0, 1712408400, 6,
       3000},
      {"shortest interval across midnight", testing::NEW_YORK_TZ, kSingle, 0, 1715486000, 2, 2000},
  };
  // A fixed seed makes the random flags and samples the same on every run.
  std::mt19937 random(20240511);
  for (const Case& c : cases) {
    // Negative starts run only where the platform gives local time before 1970.
    if (c.start < 0 && !testing::LOCAL_TIME_BEFORE_1970) continue;
    testing::set_time_zone(c.zone);
    // A zero in the case means random flags, drawn from the shared generator.
    const uint32_t flags = c.flags != 0 ? c.flags : static_cast<uint32_t>(random());
    std::vector<SampleRecord> samples;
    std::string expected;
    for (int i = 0; i < c.rows; ++i) {
      samples.push_back(random_sample(random));
      expected += reference_row(c.model, flags, c.start + int64_t{i} * c.interval, samples.back());
    }
    const std::string rows = write_rows(c.model, flags, c.start, c.interval, samples);
    // Equal sizes are required first. Two unequal strings of equal length must then differ before
    // their end, so the scan below stops in range.
    ASSERT_EQ(rows.size(), expected.size()) << c.label;
    if (rows != expected) {
      size_t at = 0;
      while (rows[at] == expected[at]) ++at;
      // The line of the first difference is shown in both strings, which start at the same offsets
      // up to it.
      const size_t line = expected.rfind('\n', at) + 1;
      FAIL() << c.label << ": first difference in\n"
             << expected.substr(line, expected.find('\n', at) - line) << "\nwritten as\n"
             << rows.substr(line, rows.find('\n', at) - line);
    }
  }
}

// The rows of the plain rules for `samples` from `start`, `interval` seconds apart.
std::string reference_rows(uint16_t model, uint32_t flags, int64_t start, uint16_t interval,
                           const std::vector<SampleRecord>& samples) {
  std::string rows;
  for (size_t i = 0; i < samples.size(); ++i) {
    rows += reference_row(model, flags, start + static_cast<int64_t>(i) * interval, samples[i]);
  }
  return rows;
}

TEST_F(RowWriterTest, SamplesThatRepeatOrNearlyRepeatThePreviousOne) {
  testing::set_time_zone("UTC0");
  std::mt19937 random(160);
  for (const uint16_t model : {kSingle, kTwin}) {
    std::vector<SampleRecord> samples = {random_sample(random)};
    for (int i = 0; i < 800; ++i) {
      SampleRecord next = samples.back();
      // One random slot is used by whichever change below needs a slot.
      const int slot = static_cast<int>(random() % VALUE_SLOTS);
      switch (random() % 6) {
        case 0:  // the same values again, as the repeat rows of a record
          break;
        case 1:
          // Flips one slot's NA bit.
          next.na_bits[slot / 8] ^= static_cast<uint8_t>(1 << (slot % 8));
          break;
        case 2:
          ++next.dif[random() % 2];
          break;
        case 3:
          ++next.values[slot];
          break;
        case 4:
          // Toggles the mark between zero and nonzero.
          next.values[MARK_SLOT] = next.values[MARK_SLOT] == 0 ? 1 : 0;
          break;
        default:
          next = random_sample(random);
          break;
      }
      samples.push_back(next);
    }
    // Every flag is set, so each changed slot lands in some printed column.
    EXPECT_EQ(write_rows(model, 0xFFFFFFFF, 1715471400, 6, samples),
              reference_rows(model, 0xFFFFFFFF, 1715471400, 6, samples))
        << model;
  }
}

TEST_F(RowWriterTest, EachFlightPrintsItsOwnColumnsOfTheSameSample) {
  testing::set_time_zone("UTC0");
  // The same three samples are written for each flight, so only the columns differ.
  const std::vector<SampleRecord> rows(3, filled(142));
  // E1, E2, DIF and BAT; then E1 to E6, DIF, MAP and HP; then the twin's every column.
  const struct {
    uint16_t model;
    uint32_t flags;
  } flights[] = {{kSingle, 0x1801}, {kSingle, 0x4001F801}, {kTwin, 0xFFFFFFFF}};
  for (const auto& flight : flights) {
    EXPECT_EQ(write_rows(flight.model, flight.flags, 1715471400, 6, rows),
              reference_rows(flight.model, flight.flags, 1715471400, 6, rows))
        << flight.flags;
  }
}

TEST_F(RowWriterTest, LocalClockAcrossDaylightSavingChanges) {
  testing::set_time_zone(testing::NEW_YORK_TZ);
  const std::vector<SampleRecord> rows(3, filled(0));
  // 2024-03-10 01:59:54 EST, then 03:00:00 EDT.
  EXPECT_EQ(write_rows(kSingle, 0, 1710053994, 6, rows),
            "\"1:59:54\",\r\n\"3:0:0\",\r\n\"3:0:6\",\r\n");
  // 2024-11-03 01:59:54 EDT, then 01:00:00 EST.
  EXPECT_EQ(write_rows(kSingle, 0, 1730613594, 6, rows),
            "\"1:59:54\",\r\n\"1:0:0\",\r\n\"1:0:6\",\r\n");
  // An hour after the first row of a flight still follows the clock change.
  const std::vector<SampleRecord> long_rows(4, filled(0));
  // Rows are half an hour apart: 1:00 and 1:30 before the change, then 1:00 and 1:30 again after
  // it. The clock keeps following the offset deep into a flight, not only near its first row.
  EXPECT_EQ(write_rows(kSingle, 0, 1730610000, 1800, long_rows),
            "\"1:0:0\",\r\n\"1:30:0\",\r\n\"1:0:0\",\r\n\"1:30:0\",\r\n");
}

}  // namespace
}  // namespace datmend
