#include "convert/flight_outputs.h"

#include "flight/flight_reader.h"

namespace datmend {

void begin_file(FlightOutputs& outputs, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink) {
  begin_file(outputs.csv, facts, settings, sink);
  begin_file(outputs.page, facts, options, settings, sink);
  outputs.summarizing = options.flight_log || options.pages || options.history;
}

void convert_flight(FlightOutputs& outputs, const FileState& state, const FlightRegion& region,
                    FlightSummary* summary) {
  const FileFacts& facts = *outputs.csv.facts;
  FlightReader reader;
  open_flight(reader, state, region);
  // The page first: when it cannot be created, no CSV file of the flight is touched.
  begin_flight(outputs.page, reader);
  begin_flight(outputs.csv, reader.header);
  if (outputs.summarizing) {
    outputs.figures = FlightFigures{};
    begin_findings(outputs.findings, facts.findings_plan, reader.header.interval);
  }
  FlightRow row;
  while (read_row(reader, &row)) {
    if (outputs.summarizing) {
      // A row that repeats the previous one adds nothing to the figures until their end.
      if (!row.repeats_previous) {
        add_figures_record(outputs.figures, facts.figure_plan, row.time, *row.sample);
      }
      add_findings_row(outputs.findings, facts.findings_plan, *row.sample, row.repeats_previous);
    }
    write_data_row(outputs.csv, row);
    write_page_row(outputs.page, row);
  }
  if (outputs.summarizing) {
    summarize_flight(facts, reader, outputs.figures, outputs.findings, summary);
  }
  end_flight(outputs.csv, reader.start_time, last_row_time(reader));
  end_flight(outputs.page, *summary, outputs.findings);
}

void finish_after_error(FlightOutputs& outputs) noexcept {
  // Each step on its own: a failure of one must not keep the other from its end.
  try {
    finish_after_error(outputs.csv);
  } catch (...) {
  }
  try {
    finish_after_error(outputs.page);
  } catch (...) {
  }
}

void abandon_flight(FlightOutputs& outputs) noexcept {
  stream_drop(outputs.csv.stream);
  outputs.page.in_flight = false;
}

}  // namespace datmend
