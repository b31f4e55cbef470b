/*
 * Builds flights from tables of rows, reads them back through the flight reader, and checks that
 * every row's own slots and NA marks come back as they went in, and which rows the reader flags as
 * repeats. row_text turns both sides into the same text, so the read sample and the expected
 * RowValues are filtered by the same is_own_slot test for the model and flags. A second test
 * checks that records_for_rows throws invalid_argument for rows no record can encode.
 */
#include "support/data_builder_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/built_flight.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

using testdata::RowValues;

constexpr uint16_t kSingle = 700;
constexpr uint16_t kTwin = 760;
constexpr uint32_t kRpm = testdata::kRpmFeature;

// One row as text: the own slots' values ("NA" for a marked slot), and whether the reader
// said it repeats the row before.
std::string row_text(const int16_t* values, uint64_t na, uint16_t model, uint32_t flags) {
  std::string text;
  for (int slot = 0; slot < testdata::kValueSlots; ++slot) {
    // Only slots the model and flags count as the row's own are printed, so slots outside them are
    // not compared.
    if (!testdata::is_own_slot(slot, model, flags)) continue;
    // Bit `slot` of `na` marks the slot: with na = 0b100, slot 2 prints "NA" whatever values[2]
    // holds.
    text += ((na >> slot) & 1) != 0 ? "NA" : std::to_string(values[slot]);
    text += ' ';
  }
  return text;
}

std::string expected_text(const RowValues& row, uint16_t model, uint32_t flags) {
  // Copied into int16_t storage so that row_text gets the same kind of pointer as for a read
  // sample.
  std::vector<int16_t> values(row.values.begin(), row.values.end());
  return row_text(values.data(), row.not_available, model, flags);
}

struct RowsCase {
  const char* what;
  uint16_t model;
  uint32_t flags;
  std::function<std::vector<RowValues>(RowValues)> rows;  // from the start values
  // One character per row, compared whole with what the reader reports, so its length must equal
  // the row count.
  const char* repeats;                                    // 'R' per repeat row, else '.'
};

std::vector<RowValues> repeated(RowValues row, int count) {
  return std::vector<RowValues>(static_cast<size_t>(count), row);
}

TEST(DataBuilderRowsTest, ReaderGivesTheRows) {
  // 1 + 255 + 1 + 42 + 1 = 300 characters, one per row: rows 0, 256 and 299 come back not flagged
  // as repeats.
  const std::string many_repeats = "." + std::string(255, 'R') + "." + std::string(42, 'R') + ".";
  const RowsCase cases[] = {
      {"large changes in scale slots, small ones elsewhere, a repeat", kSingle, kRpm,
       [](RowValues r) {
         RowValues a = r;
         a.set(0, 1450).set(5, 1320).set(8, 380).set(23, 142).set(41, 2450).set(26, 1510);
         RowValues b = a;
         b.set(0, 1200).set(8, 395).set(23, 150).set(41, 2300);
         return std::vector<RowValues>{a, a, b, b, b};
       },
       ".R.R."},
      {"a slot turns NA and comes back with another value; RPM too", kSingle, kRpm,
       [](RowValues r) {
         RowValues a = r;
         a.set(2, 1400).set(41, 2400);
         RowValues b = a;
         b.na(2).na(41);
         RowValues c = b;
         c.set(2, 1390).set(41, 2656);  // 256 more: the high byte alone brings RPM back
         return std::vector<RowValues>{a, b, c, c};
       },
       "...."},
      {"twin with RPM: the second engine's slots, RPM folding its high byte", kTwin, kRpm,
       [](RowValues r) {
         RowValues a = r;
         a.set(24, 1380).set(32, 350).set(47, 121).set(41, 2500).set(40, 245);
         RowValues b = a;
         b.set(24, 1410).set(41, 2380).set(40, 231);
         return std::vector<RowValues>{a, b, b};
       },
       "..."},
      {"twin without RPM: slot 42 is the second engine's CDT", kTwin, 0,
       [](RowValues r) {
         RowValues a = r;
         a.set(42, 180);
         RowValues b = a;
         b.set(42, 175);
         return std::vector<RowValues>{a, b};
       },
       ".."},
      {"300 equal rows: more repeats than one record holds", kSingle, 0,
       [](RowValues r) { return repeated(r.set(9, 300), 300); }, many_repeats.c_str()},
  };
  testing::ScopedTimeZone zone;
  // ScopedTimeZone puts the earlier TZ back when the test ends, so this fixed zone does not
  // outlast it.
  testing::set_time_zone("UTC0");
  for (const RowsCase& c : cases) {
    testing::FlightOfRows flight;
    flight.model = c.model;
    flight.flags = c.flags;
    // Each case builds its rows from its own model's start values.
    flight.rows = c.rows(testdata::start_values(c.model));
    FileState state;
    FlightReader reader;
    testing::open_built_flight(flight, state, reader);
    std::vector<std::string> got;
    std::string repeats;
    FlightRow row;
    while (read_row(reader, &row)) {
      uint64_t na = 0;
      // Byte i of na_bits gives bits 8i to 8i+7 of the mask, the layout row_text reads for both
      // sides.
      for (size_t i = 0; i < row.sample->na_bits.size(); ++i) {
        na |= uint64_t{row.sample->na_bits[i]} << (8 * i);
      }
      got.push_back(row_text(row.sample->values.data(), na, c.model, c.flags));
      repeats += row.repeats_previous ? 'R' : '.';
    }
    // ASSERT ends the test here, so the loop below never indexes past flight.rows.
    ASSERT_EQ(got.size(), flight.rows.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], expected_text(flight.rows[i], c.model, c.flags)) << c.what << ", row " << i;
    }
    EXPECT_EQ(repeats, c.repeats) << c.what;
  }
}

TEST(DataBuilderRowsTest, RefusesRowsNoRecordCanMake) {
  const RowValues start = testdata::start_values(kSingle);
  RowValues too_far = start;
  // 496 is the value written to slot 8.
  too_far.set(8, 240 + 256);  // C1 has no scale byte
  RowValues marked = start;
  // Slot 8 goes NA and then returns to the start value, the second refused case.
  marked.na(8);
  const struct {
    const char* what;
    std::vector<RowValues> rows;
  } cases[] = {
      {"a change of 256 in a slot without a scale byte", {too_far}},
      {"a slot back from NA with the value it had", {start, marked, start}},
  };
  for (const auto& c : cases) {
    // Each case is tried alone with flags 0, so either refusal must throw by itself.
    EXPECT_THROW(testdata::records_for_rows(kSingle, 0, c.rows), std::invalid_argument) << c.what;
  }
}

}  // namespace
}  // namespace datmend
