// The peak memory of "-p" by the number of threads that convert flights: writes a data file
// of twin-engine flights of close to 100,000 rows each (the most a page keeps without
// thinning), then converts it with "-p" on 1, 2 and 4 threads, each conversion in a child
// process whose peak resident memory is read from wait4. The report goes to standard output.
// Usage: page_memory <scratch directory> [flights]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"
#include "support/data_builder.h"

namespace {

// Per engine E1-E6, C1-C6, OIL, DIF, FF and USD; OAT, BAT, RPM, MAP and MARK.
constexpr uint32_t kTwinColumns = 0x4E11F8FD;
constexpr uint64_t kRows = 99999;

// Twin flights of kRows rows each: records that change a few values, each followed by as
// many repeat rows as a record may carry, as a long and steady cruise gives them.
std::vector<uint8_t> twin_flights(int count) {
  datmend::testdata::DataFileSpec spec;
  spec.model = 760;
  spec.firmware_version = "200";
  spec.feature_flags = kTwinColumns;
  for (int i = 0; i < count; ++i) {
    datmend::testdata::FlightSpec flight;
    flight.flight_number = static_cast<uint16_t>(i + 1);
    flight.flags = kTwinColumns;
    flight.interval = 2;
    flight.date = datmend::testdata::pack_date(26, 6, 14);
    flight.time = datmend::testdata::pack_time(8, 0, 0);
    uint64_t rows = 0;
    for (int r = 0; rows < kRows; ++r) {
      const uint8_t repeats = static_cast<uint8_t>(std::min<uint64_t>(255, kRows - rows - 1));
      datmend::testdata::RecordSpec record;
      record.change(r % 6, r % 2 == 0 ? 7 : -7).change(8 + r % 6, r % 2 == 0 ? 1 : -1);
      record.change(24 + r % 6, r % 2 == 0 ? 5 : -5).repeat(repeats);
      flight.records.push_back(record);
      rows += repeats + 1u;
    }
    spec.flights.push_back(flight);
  }
  return datmend::testdata::build_bytes(spec);
}

// Converts `path` with "-p" on `threads` threads in a child; its peak memory in KiB.
long convert_in_child(const std::string& directory, unsigned threads) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(2);
    datmend::RunState run;
    run.conversion.threads = threads;
    run.conversion.small_file_bytes = 0;
    const char* argv[] = {"datmend", "-p", "IN.DAT", nullptr};
    std::fclose(stdout);
    _exit(datmend::run_to_end(run, 3, argv));
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: page_memory <scratch directory> [flights]\n", stderr);
    return 2;
  }
  const std::string directory = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 8;
  std::filesystem::create_directories(directory);
  datmend::testdata::write_file(directory + "/IN.DAT", twin_flights(count));
  std::printf("| threads | peak memory |\n|---:|---:|\n");
  std::fflush(stdout);
  for (const unsigned threads : {1u, 2u, 4u}) {
    const long kib = convert_in_child(directory, threads);
    std::printf("| %u | %.1f MiB |\n", threads, static_cast<double>(kib) / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
