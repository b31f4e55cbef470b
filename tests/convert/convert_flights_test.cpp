#include "convert/convert_flights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/data_builder.h"
#include "support/fatal_message.h"
#include "support/loaded_file.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;

constexpr uint32_t BIT_26 = 0x04000000;

// Feature flags with the cylinder bits 2 to 2 + n - 1.
constexpr uint32_t cylinders(int n) { return ((1u << n) - 1) << 2; }

// A FileState over an exact copy of `bytes`: a read past file_size is a heap overflow that
// the sanitizer build reports.
void load(FileState& state, const DataFileSpec& input, const std::vector<uint8_t>& bytes,
          uint32_t data_start) {
  testing::load_bytes(state, bytes, {}, "FLIGHTS.DAT");
  state.config.model = input.model;
  state.config.feature_flags = input.feature_flags;
  state.config.firmware_version = static_cast<uint16_t>(std::stoi(input.firmware_version));
  state.legacy_threshold = input.model == TWIN_MODEL ? 140 : 300;
  state.flight_count = static_cast<uint32_t>(input.flights.size());
  state.data_start = data_start;
}

void set_directory(FileState& state, const DataFileSpec& input, const testdata::BuiltFile& built) {
  for (size_t i = 0; i < input.flights.size(); ++i) {
    state.flight_dir[i].flight_number = input.flights[i].flight_number;
    state.flight_dir[i].length_words =
        input.flights[i].length_words.value_or(static_cast<uint16_t>(built.flight_sizes[i] / 2));
  }
}

// Runs the conversion loop in memory on `threads`; the fatal message, or "" when it
// completes.
std::string walk(const FileState& state, const Options& options = {}, unsigned threads = 2) {
  Conversion conversion;
  conversion.threads = threads;
  conversion.small_file_bytes = 0;  // workers for any file of two flights or more
  conversion.settings.discard_output = true;
  conversion.settings.fixed_now = 0;
  const std::optional<std::string> message =
      testing::fatal_message([&] { convert_flights(conversion, state, options); });
  finish_after_error(conversion);
  return message.value_or("");
}

std::string walk(const DataFileSpec& input, const Options& options = {}, unsigned threads = 2) {
  const testdata::BuiltFile built = testdata::build_data_file(input);
  FileState state;
  load(state, input, built.bytes, built.data_start);
  set_directory(state, input, built);
  return walk(state, options, threads);
}

FlightSpec good_flight(uint16_t number) {
  FlightSpec flight;
  flight.flight_number = number;
  flight.flags = cylinders(6) | 0x0001F800 | BIT_26;
  flight.date = testdata::pack_date(24, 6, 1);
  flight.time = testdata::pack_time(10, 0, 0);
  flight.records.push_back(RecordSpec().change(0, 600).change_rpm(2000).repeat(2));
  flight.records.push_back(RecordSpec().change(1, -30).not_available(8));
  flight.records.push_back(RecordSpec().change(24, 1000).scale(0, 1, true));
  return flight;
}

DataFileSpec two_flights() {
  DataFileSpec input;
  input.feature_flags = good_flight(1).flags;
  input.flights = {good_flight(1), good_flight(2)};
  return input;
}

struct WalkCase {
  const char* label;
  DataFileSpec input;
  uint16_t only_flight;
  const char* message;
};

TEST(ConvertFlights, ChecksInOrder) {
  std::vector<WalkCase> cases;
  auto add = [&](const char* label, uint16_t only, const char* message, auto change) {
    DataFileSpec input = two_flights();
    change(input);
    cases.push_back({label, input, only, message});
  };
  add("good file", 0, "", [](DataFileSpec&) {});
  add("no flight", 0, "", [](DataFileSpec& s) { s.flights.clear(); });
  // The region walk's own failures are tested with it; here, that the conversion walks
  // every entry, also those that "-f#" skips.
  add("skipped entry still too short", 1, "Flight 2 data length too short",
      [](DataFileSpec& s) { s.flights[1].length_words = 0; });
  add("skipped entry still past the end", 2, "Data ends unexpectedly",
      [](DataFileSpec& s) { s.flights[0].length_words = 40000; });
  add("skipped entry's header is not checked", 2, "",
      [](DataFileSpec& s) { s.flights[0].header_checksum = 0x5A; });
  add("header checksum", 0, "Flight header checksum failed",
      [](DataFileSpec& s) { s.flights[1].header_checksum = 0x5A; });
  add("header checksum comes before the number", 0, "Flight header checksum failed",
      [](DataFileSpec& s) {
        s.flights[0].header_flight_number = 9;
        s.flights[0].header_checksum = 0x5A;
      });
  add("numbers differ", 0, "Flight numbers don't match (65535 header, 2 data), invalid file",
      [](DataFileSpec& s) { s.flights[1].header_flight_number = 65535; });
  add("record checksum", 0, "Data checksum failed",
      [](DataFileSpec& s) { s.flights[1].records[2].checksum = 0x11; });
  add("record past the region", 0, "Unexpected end of data record", [](DataFileSpec& s) {
    s.flights[0].trailing = {0x01, 0x00, 0x00, 0xFF};
  });
  add("checksum byte at the region's end", 0, "Unexpected end of data record", [](DataFileSpec& s) {
    // A record of one delta byte whose checksum would be the first byte after the
    // region (the padding byte is its delta).
    s.flights[0].records = {RecordSpec().delta(0, 1)};
    s.flights[0].trailing = {0x01, 0x00, 0x00, 0x01};
  });
  add("rest of three bytes", 0, "", [](DataFileSpec& s) {
    s.flights[0].records = {RecordSpec().delta(0, 1)};
    s.flights[0].trailing = {0xFF, 0xFF, 0xFF};
  });
  // The first failure is the same whether workers convert the flights or not.
  for (const WalkCase& c : cases) {
    Options options;
    options.only_flight = c.only_flight;
    for (const unsigned threads : {1u, 2u}) {
      EXPECT_EQ(walk(c.input, options, threads), c.message) << c.label << ", threads " << threads;
    }
  }
}

bool is_known_message(const std::string& message) {
  static const std::set<std::string> known = {
      "",
      "Data ends unexpectedly",
      "Flight 1 data length too short",
      "Flight 2 data length too short",
      "Flight header checksum failed",
      "Data checksum failed",
      "Unexpected end of data record",
  };
  return known.count(message) != 0 || message.rfind("Flight numbers don't match (", 0) == 0;
}

// Every cut of the file, every length of the first flight and every damaged byte must end
// in success or one of the walk's messages, without reading outside the loaded bytes, and
// in the same one with workers and without.
TEST(ConvertFlights, DamagedFilesNeverReadOutOfBounds) {
  const DataFileSpec input = two_flights();
  const testdata::BuiltFile built = testdata::build_data_file(input);
  for (size_t size = built.data_start; size <= built.bytes.size(); ++size) {
    FileState state;
    load(state, input, std::vector<uint8_t>(built.bytes.begin(), built.bytes.begin() + size),
         built.data_start);
    set_directory(state, input, built);
    const std::string message = walk(state);
    EXPECT_TRUE(is_known_message(message)) << "size " << size << ": " << message;
    EXPECT_EQ(walk(state, {}, 1), message) << "size " << size;
    if (size < built.bytes.size() - 1) {
      EXPECT_NE(message, "") << "size " << size;
    }
  }
  for (uint32_t words = 0; words <= built.flight_sizes[0] / 2 + 2; ++words) {
    FileState state;
    load(state, input, built.bytes, built.data_start);
    set_directory(state, input, built);
    state.flight_dir[0].length_words = static_cast<uint16_t>(words);
    const std::string message = walk(state);
    EXPECT_TRUE(is_known_message(message)) << "words " << words << ": " << message;
    EXPECT_EQ(walk(state, {}, 1), message) << "words " << words;
  }
  for (size_t at = built.data_start; at < built.bytes.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> bytes = built.bytes;
      bytes[at] ^= flip;
      FileState state;
      load(state, input, bytes, built.data_start);
      set_directory(state, input, built);
      const std::string message = walk(state);
      EXPECT_TRUE(is_known_message(message)) << "byte " << at << ": " << message;
      EXPECT_EQ(walk(state, {}, 1), message) << "byte " << at;
    }
  }
}

}  // namespace
}  // namespace datmend
