// "-a": an aircraft's history over the downloads of a run, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/page_json.h"
#include "support/pages_build.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::CliResult;
using testing::run_in;
using testing::stdout_text;
using testing::TempDir;

// E1, E2, C1, C2, OIL and the mark field.
constexpr uint32_t kFlags = (1u << 11) | (1u << 12) | (1u << 2) | (1u << 3) | (1u << 20);

// Flight `number` starts on day `number` of June 2026 at 9:00, the same in every download.
FlightSpec flight(uint16_t number) {
  FlightSpec spec;
  spec.flight_number = number;
  spec.flags = kFlags;
  // Flight numbers double as days, so flight 3 starts on 3 June 2026. The expected order in the
  // first test matches start time, which here follows the numbers except where a time is changed.
  spec.date = testdata::pack_date(26, 6, number);
  spec.time = testdata::pack_time(9, 0, 0);
  // The second record's change is the flight number, so flights with different numbers carry
  // different values.
  spec.records = {RecordSpec().change(0, 1000).change(1, 1010).change(8, 100).change(9, 120),
                  RecordSpec().change(0, number).repeat(2), RecordSpec().change(9, -3)};
  return spec;
}

// The default aircraft number names the history file, N123AB-HISTORY.CSV, and every download of
// one aircraft shares that name.
DataFileSpec download(std::vector<uint16_t> numbers, const char* aircraft = "N123AB") {
  DataFileSpec spec;
  spec.feature_flags = kFlags;
  spec.aircraft_number = aircraft;
  for (const uint16_t number : numbers) spec.flights.push_back(flight(number));
  return spec;
}

// Splits on CRLF only. Any text after the last CRLF is dropped, so a text without one gives no
// lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

// The first two fields of each line after the names: file and flight number.
std::vector<std::string> files_and_flights(const std::string& csv) {
  std::vector<std::string> rows;
  const std::vector<std::string> lines = lines_of(csv);
  // Starts at 1 to skip the header line of names.
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t comma = lines[i].find(',');
    // The inner search starts after the first comma and the outer after the second, so `third` is
    // the third comma. The field taken lies between the third and fourth commas, so
    // "R1.JPI,a,b,1,c" gives "R1.JPI 1".
    const size_t third = lines[i].find(',', lines[i].find(',', comma + 1) + 1);
    const size_t fourth = lines[i].find(',', third + 1);
    rows.push_back(lines[i].substr(0, comma) + " " +
                   lines[i].substr(third + 1, fourth - third - 1));
  }
  return rows;
}

TEST(HistoryCli, OverlappingDownloadsGiveEachFlightOnceFromTheLastFile) {
  TempDir dir;
  // The downloads overlap: flight 2 is in R1 and R2, and flight 3 is in all three. The last file
  // that holds a flight supplies its row.
  dir.write("R1.JPI", testdata::build_bytes(download({1, 2, 3})));
  dir.write("R2.JPI", testdata::build_bytes(download({2, 3, 4})));
  DataFileSpec third = download({3, 4, 5});
  third.flights.push_back(flight(1));
  // Same number and day as R1's flight 1 but eight hours later, so it counts as a different flight
  // and both rows stay, R1's first.
  third.flights.back().time = testdata::pack_time(17, 0, 0);  // number 1 again, another flight
  dir.write("R3.JPI", testdata::build_bytes(third));
  const CliResult result = run_in(dir, {"-a", "-l", "R?.JPI"});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output, stdout_text("R1.JPI\nR2.JPI\nR3.JPI\n"));
  const std::string csv = dir.read("N123AB-HISTORY.CSV");
  EXPECT_EQ(files_and_flights(csv), (std::vector<std::string>{"R1.JPI 1", "R3.JPI 1", "R2.JPI 2",
                                                              "R3.JPI 3", "R3.JPI 4", "R3.JPI 5"}));
  // The log's names and lines: the history's line of a flight is its line in that file's log.
  const std::vector<std::string> log = lines_of(dir.read("R3-FLIGHTS.CSV"));
  const std::vector<std::string> lines = lines_of(csv);
  EXPECT_EQ(lines[0], log[0]);
  EXPECT_EQ(lines[4], log[1]);
  EXPECT_EQ(lines[2], log[4]);

  // No temporary file may remain once the history is written.
  for (const std::string& name : dir.list()) EXPECT_EQ(name.find(".tmp"), std::string::npos);

  // The page: the aircraft, its files with their flights and dates, and no links without "-p".
  // A build without the chart pages writes none.
  if (!DATMEND_PAGES) {
    EXPECT_FALSE(dir.exists("N123AB-HISTORY.HTML"));
    return;
  }
  const std::string page = dir.read("N123AB-HISTORY.HTML");
  const std::string facts = testing::page_data(page, "history-data");
  EXPECT_NE(facts.find("\"aircraft\":\"N123AB\""), std::string::npos) << facts;
  // R2 is described by all three of its flights, 2 to 4, though only its flight 2 reaches the
  // history.
  EXPECT_NE(facts.find("{\"file\":\"R2.JPI\",\"flights\":3,\"first_date\":\"2026-06-02\","
                       "\"last_date\":\"2026-06-04\",\"failed\":false}"),
            std::string::npos)
      << facts;
  // Six flights in all, matching the six CSV rows.
  EXPECT_NE(facts.find("\"flights\":6,"), std::string::npos) << facts;
  EXPECT_NE(facts.find("\"limits\":{\"cht\":400,\"oil\":245,\"cooling\":60,\"gami\":1}"),
            std::string::npos)
      << facts;
  const std::string flights = testing::page_data(page, "flights-data");
  EXPECT_EQ(testing::count_of(flights, "\"flight\":"), 6u);
  // Without "-p" no flight entry carries a page link.
  EXPECT_EQ(flights.find("\"page\":"), std::string::npos);
  EXPECT_NE(flights.find("\"peaks\":{\"E1\":"), std::string::npos);
}

TEST(HistoryCli, TwoAircraftAndSafeNames) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("b"));
  // The slash and space in the aircraft number become underscores in the file name, as the next
  // checks show.
  dir.write("A.DAT", testdata::build_bytes(download({1}, "N1/2 X")));
  dir.write("b/B.DAT", testdata::build_bytes(download({2}, "N9")));
  DataFileSpec unknown = download({3});
  // With no aircraft number the history is named UNKNOWN.
  unknown.aircraft_number.reset();
  dir.write("b/C.DAT", testdata::build_bytes(unknown));
  // An older history is replaced.
  dir.write("b/N9-HISTORY.CSV", std::string(5000, 'x'));
  const CliResult result = run_in(dir, {"-a", "A.DAT", "b/*.DAT"});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_TRUE(dir.exists("N1_2_X-HISTORY.CSV"));
  EXPECT_EQ(dir.exists("N1_2_X-HISTORY.HTML"), DATMEND_PAGES != 0);
  // The header plus the one flight of B.DAT: the older 5000-byte file is replaced, not appended
  // to.
  EXPECT_EQ(lines_of(dir.read("b/N9-HISTORY.CSV")).size(), 2u);
  EXPECT_EQ(dir.exists("b/UNKNOWN-HISTORY.HTML"), DATMEND_PAGES != 0);
  EXPECT_EQ(files_and_flights(dir.read("b/UNKNOWN-HISTORY.CSV")),
            std::vector<std::string>{"C.DAT 3"});
}

TEST(HistoryCli, WhereTheHistoryGoesAndWhatItLinks) {
  DATMEND_SKIP_WITHOUT_PAGES();
  TempDir dir;
  for (const char* folder : {"2025", "2026", "out"})
    std::filesystem::create_directory(dir.file(folder));
  dir.write("2025/R1.JPI", testdata::build_bytes(download({1, 2})));
  dir.write("2026/R2.JPI", testdata::build_bytes(download({2, 3})));
  // Beside the last data file of the aircraft; links to pages beside their own files.
  ASSERT_EQ(run_in(dir, {"-a", "-p", "2025/R1.JPI", "2026/R2.JPI"}).exit_status, 0);
  const std::string flights =
      testing::page_data(dir.read("2026/N123AB-HISTORY.HTML"), "flights-data");
  // Flight 1 is only in R1, so its link leads up into 2025. Flight 3's page sits beside the
  // history, so its link is a bare name.
  EXPECT_NE(flights.find("\"page\":\"../2025/F00001-MEND.HTML\""), std::string::npos) << flights;
  EXPECT_NE(flights.find("\"page\":\"F00003-MEND.HTML\""), std::string::npos) << flights;
  EXPECT_FALSE(dir.exists("2025/N123AB-HISTORY.CSV"));
  // "-o" takes it into the folder, with the pages; "-r" gathers nothing.
  ASSERT_EQ(run_in(dir, {"-a", "-p", "-oout", "2025/R1.JPI", "-r", "2026/R2.JPI"}).exit_status, 0);
  EXPECT_EQ(files_and_flights(dir.read("out/N123AB-HISTORY.CSV")),
            (std::vector<std::string>{"R1.JPI 1", "R1.JPI 2"}));
  // With "-o" the pages go into out as well, so the link is a bare name.
  EXPECT_NE(testing::page_data(dir.read("out/N123AB-HISTORY.HTML"), "flights-data")
                .find("\"page\":\"F00001-MEND.HTML\""),
            std::string::npos);
}

TEST(HistoryCli, KeepGoingListsTheFlightsConvertedAndNamesTheFailedFile) {
  TempDir dir;
  dir.write("R1.JPI", testdata::build_bytes(download({1, 2})));
  DataFileSpec damaged = download({3, 4, 5});
  // Corrupts a record of flight 4, R2's second flight, so R2 fails after its flight 3 has been
  // converted.
  damaged.flights[1].records[1].checksum = 0x11;
  dir.write("R2.JPI", testdata::build_bytes(damaged));
  dir.write("R3.JPI", testdata::build_bytes(download({6})));
  const CliResult result = run_in(dir, {"-k", "-a", "R?.JPI"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, stdout_text("R1.JPI\nR2.JPI\nData checksum failed\nR3.JPI\n"
                                       "1 of 3 files failed\n"));
  // R2 contributes only flight 3, converted before the error. Flights 4 and 5 are missing, and
  // R3's flight 6 follows because "-k" keeps the run going.
  EXPECT_EQ(files_and_flights(dir.read("N123AB-HISTORY.CSV")),
            (std::vector<std::string>{"R1.JPI 1", "R1.JPI 2", "R2.JPI 3", "R3.JPI 6"}));
  if (!DATMEND_PAGES) return;
  const std::string facts = testing::page_data(dir.read("N123AB-HISTORY.HTML"), "history-data");
  // The failed file is marked as failed and counts only its one converted flight, so its first and
  // last dates are both 3 June.
  EXPECT_NE(facts.find("\"file\":\"R2.JPI\",\"flights\":1,\"first_date\":\"2026-06-03\","
                       "\"last_date\":\"2026-06-03\",\"failed\":true"),
            std::string::npos)
      << facts;
}

}  // namespace
}  // namespace datmend
