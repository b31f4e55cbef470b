// What the engine-health findings add to a conversion with "-l": a long synthetic flight
// (one region of close to 65535 words, most columns) read with the flight reader, each row
// formatted as a CSV row into a discarding stream and taken by the log's figures, without
// and with the findings. Each iteration is the whole flight; rows per second are reported.
// No file is written, so the findings' share here is larger than in a whole conversion.
//
//   findings_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Instructions, which other work on the machine does not disturb: one iteration of each
// under callgrind, counted only inside the loop.
//
//   valgrind --tool=callgrind --toggle-collect='*convert_flight_with*' findings_bench
//       --benchmark_filter=BM_Single --benchmark_min_time=0
//   callgrind_annotate --inclusive=yes callgrind.out.* | grep convert_flight_with
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "csv/csv_output.h"
#include "data_file_writer.h"
#include "flight/flight_reader.h"
#include "flight/region_walk.h"
#include "header/header_reader.h"
#include "rng.h"
#include "summary/file_facts.h"
#include "summary/findings_plan.h"
#include "summary/flight_figures.h"
#include "summary/flight_findings.h"
#include "support/loaded_file.h"
#include "synthetic_flight.h"
#include "writer/file_writer.h"
#include "writer/op_sink.h"

namespace datmend {
namespace {

// The columns of the whole-process benchmark: bits 0, 2-7, 11-16, 20-28 and 30.
constexpr uint32_t kMostColumns = 0x5FF1F8FD;
constexpr uint16_t kSingle = 830;
constexpr uint16_t kTwin = 760;

// A loaded data file of one long flight.
struct LongFlight {
  FileState state;
  FlightRegion region;
  uint64_t rows = 0;
};

LongFlight& long_flight(uint16_t model) {
  static LongFlight flights[2];
  LongFlight& flight = flights[model == kTwin ? 1 : 0];
  if (flight.rows != 0) return flight;
  bench::Rng rng{7};
  bench::FlightPlan plan;
  plan.model = model;
  plan.flags = kMostColumns;
  plan.date = (24 << 9) | (6 << 5) | 1;
  plan.time = 10 << 11;
  const bench::SyntheticFlight synthetic = bench::make_synthetic_flight(plan, rng);
  bench::InstrumentHeader header;
  header.model = model;
  header.feature_flags = kMostColumns;
  const bench::FlightRegion regions[] = {{1, &synthetic.region}};
  testing::load_bytes(flight.state, bench::data_file_bytes(header, regions));
  parse_header_records(flight.state);
  RegionWalk walk = start_region_walk(flight.state);
  next_region(walk, flight.state, &flight.region);
  flight.rows = synthetic.rows;
  return flight;
}

// The outputs of a conversion with "-l" that a row passes through, and the findings.
struct Outputs {
  FileFacts facts;
  RunSettings settings;
  FileWriter writer;
  OpSink sink;
  CsvOutput csv;
  FlightFigures figures;
  FlightFindings findings;
};

void begin(Outputs& outputs, const FileState& state) {
  build_file_facts(outputs.facts, state, Options{});
  outputs.settings.discard_output = true;
  outputs.settings.fixed_now = 1717236000;
  outputs.sink.writer = &outputs.writer;
  begin_file(outputs.csv, outputs.facts, outputs.settings, outputs.sink);
}

// One whole flight; noinline, so that callgrind can count each variant alone
// (--toggle-collect='*convert_flight_with*').
template <bool kFindings>
__attribute__((noinline)) uint64_t convert_flight_with(Outputs& outputs, const LongFlight& flight) {
  FlightReader reader;
  open_flight(reader, flight.state, flight.region);
  const FileFacts& facts = outputs.facts;
  open_csv_file(outputs.csv, reader.header.flight_number);
  write_csv_header(outputs.csv, reader.header);
  outputs.figures = FlightFigures{};
  if constexpr (kFindings) {
    begin_findings(outputs.findings, facts.findings_plan, reader.header.interval);
  }
  FlightRow row;
  uint64_t rows = 0;
  while (read_row(reader, &row)) {
    write_data_row(outputs.csv, row);
    // As the conversion does: a row that repeats the previous one adds nothing to the figures.
    if (!row.repeats_previous) {
      add_figures_record(outputs.figures, facts.figure_plan, row.time, *row.sample);
    }
    if constexpr (kFindings) {
      add_findings_row(outputs.findings, facts.findings_plan, *row.sample, row.repeats_previous);
    }
    ++rows;
  }
  finish_figures(outputs.figures, last_row_time(reader), reader.header.interval);
  if constexpr (kFindings) finish_findings(outputs.findings, facts.findings_plan);
  close_csv_file(outputs.csv);
  return rows;
}

template <bool kFindings>
void convert(benchmark::State& state, uint16_t model) {
  const LongFlight& flight = long_flight(model);
  auto outputs = std::make_unique<Outputs>();
  begin(*outputs, flight.state);
  uint64_t rows = 0;
  for (auto _ : state) {
    rows += convert_flight_with<kFindings>(*outputs, flight);
    benchmark::DoNotOptimize(outputs->findings.figures.sweeps);
  }
  state.SetItemsProcessed(static_cast<int64_t>(rows));
  state.counters["rows"] = static_cast<double>(flight.rows);
}

void BM_SingleWithLog(benchmark::State& state) { convert<false>(state, kSingle); }
void BM_SingleWithLogAndFindings(benchmark::State& state) { convert<true>(state, kSingle); }
void BM_TwinWithLog(benchmark::State& state) { convert<false>(state, kTwin); }
void BM_TwinWithLogAndFindings(benchmark::State& state) { convert<true>(state, kTwin); }

}  // namespace

BENCHMARK(BM_SingleWithLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleWithLogAndFindings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwinWithLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwinWithLogAndFindings)->Unit(benchmark::kMillisecond);

}  // namespace datmend

BENCHMARK_MAIN();
