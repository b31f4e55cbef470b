// The walk over the flight regions, whose checks the conversion and "-r" share: every
// entry's region is checked before it is used, the end of the file first.
#include "flight/region_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/fatal_message.h"
#include "support/loaded_file.h"

namespace datmend {
namespace {

struct Entry {
  uint16_t flight_number;
  uint16_t length_words;
};

struct WalkCase {
  const char* label;
  uint32_t file_size;  // bytes of the file; the flight data starts at byte 10
  std::vector<Entry> entries;
  const char* message;               // "" when every region passes
  std::vector<size_t> region_sizes;  // of the regions given before the end or the failure
};

// Walks the whole directory; the regions given and the failure.
std::string walk(const WalkCase& c, std::vector<FlightRegion>* regions) {
  FileState state;
  testing::load_bytes(state, std::vector<uint8_t>(c.file_size, 0));
  state.data_start = 10;
  for (const Entry& entry : c.entries) {
    state.flight_dir[state.flight_count++] = {entry.flight_number, entry.length_words};
  }
  const std::optional<std::string> message = testing::fatal_message([&] {
    RegionWalk walk = start_region_walk(state);
    FlightRegion region;
    while (next_region(walk, state, &region)) regions->push_back(region);
  });
  return message.value_or("");
}

TEST(RegionWalk, EveryRegionIsCheckedInOrder) {
  const WalkCase cases[] = {
      {"no entry", 10, {}, "", {}},
      {"regions back to back", 60, {{1, 10}, {2, 7}}, "", {20, 14}},
      {"the last region ends one byte before the end", 39, {{1, 7}, {2, 7}}, "", {14, 14}},
      {"a region that ends at the end of the file",
       38,
       {{1, 7}, {2, 7}},
       "Data ends unexpectedly",
       {14}},
      {"a region past the end", 60, {{1, 10}, {2, 40000}}, "Data ends unexpectedly", {20}},
      {"six words", 60, {{1, 10}, {7, 6}}, "Flight 7 data length too short", {20}},
      {"no words", 60, {{65535, 0}}, "Flight 65535 data length too short", {}},
      {"the end is checked before the length", 12, {{5, 3}}, "Data ends unexpectedly", {}},
      {"an empty entry with no flight data", 10, {{5, 0}}, "Data ends unexpectedly", {}},
  };
  for (const WalkCase& c : cases) {
    std::vector<FlightRegion> regions;
    EXPECT_EQ(walk(c, &regions), c.message) << c.label;
    std::vector<size_t> sizes;
    size_t start = 10;
    for (const FlightRegion& region : regions) {
      EXPECT_EQ(region.start, start) << c.label;
      start += region.size;
      sizes.push_back(region.size);
    }
    EXPECT_EQ(sizes, c.region_sizes) << c.label;
  }
}

TEST(RegionWalk, DataStartBeyondTheEnd) {
  // The "$L" line end was the file's last byte: the flight data starts one past the end.
  FileState state;
  testing::load_bytes(state, std::vector<uint8_t>(10, 0));
  state.data_start = 11;
  state.flight_dir[0] = {1, 7};
  state.flight_count = 1;
  EXPECT_EQ(testing::fatal_message([&] {
              RegionWalk walk = start_region_walk(state);
              FlightRegion region;
              next_region(walk, state, &region);
            }),
            "Data ends unexpectedly");
}

}  // namespace
}  // namespace datmend
