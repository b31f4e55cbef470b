// Writes the data file of the chart pages' timing case: one twin-engine flight of about
// three hours at six seconds (1,800 rows) with 30 data columns, every one of them moving,
// made by the benchmark's synthetic flights. Usage: make_page_samples <output file>. The same bytes
// on every run.
#include <cstdio>
#include <exception>
#include <vector>

#include "data_file_writer.h"
#include "support/data_builder.h"
#include "synthetic_flight.h"

namespace {

using datmend::bench::FlightPlan;

// Per engine E1-E5, C1-C5, OIL, DIF, FF and USD; OAT, BAT and MARK.
constexpr uint32_t kThirtyColumns = 0x0A10F87D;
constexpr uint64_t kRows = 1800;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_page_samples <output file>\n", stderr);
    return 2;
  }
  FlightPlan plan;
  plan.flight_number = 7;
  plan.model = 760;
  plan.flags = kThirtyColumns;
  plan.date = datmend::testdata::pack_date(26, 6, 14);
  plan.time = datmend::testdata::pack_time(22, 40, 0);  // through midnight
  // Records carry repeat rows: take the fewest records that give the rows.
  datmend::bench::SyntheticFlight flight;
  for (plan.max_records = kRows / 4; flight.rows < kRows; plan.max_records += 1) {
    datmend::bench::Rng rng{2026};
    flight = make_synthetic_flight(plan, rng);
  }
  datmend::bench::InstrumentHeader header;
  header.model = plan.model;
  header.feature_flags = plan.flags;
  const datmend::bench::FlightRegion region{plan.flight_number, &flight.region};
  try {
    datmend::testdata::write_file(argv[1], datmend::bench::data_file_bytes(header, {&region, 1}));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_page_samples: %s\n", error.what());
    return 1;
  }
  std::printf("%llu rows\n", static_cast<unsigned long long>(flight.rows));
  return 0;
}
