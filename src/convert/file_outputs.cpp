/*
 * Fans each step of a data file's conversion out to its whole-file outputs: log, flights page and
 * history. begin_file must come first, since it stores the facts that add_flight hands to the
 * history.
 */
#include "convert/file_outputs.h"

namespace datmend {

void begin_file(FileOutputs& outputs, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink) {
  outputs.facts = &facts;
  begin_file(outputs.log, facts, options, settings, sink);
  begin_file(outputs.flights_page, facts, options, settings, sink);
  begin_file(outputs.history, facts, options);
}

void add_flight(FileOutputs& outputs, const FlightSummary& summary) {
  add_flight(outputs.log, summary);
  add_flight(outputs.flights_page, summary);
  add_flight(outputs.history, *outputs.facts, summary);
}

void end_file(FileOutputs& outputs) {
  end_file(outputs.history);
  end_file(outputs.log);
  end_file(outputs.flights_page);
}

void finish_after_error(FileOutputs& outputs) noexcept {
  finish_after_error(outputs.log);
  finish_after_error(outputs.flights_page);
  // The failure is noted before end_file, so the history's entry for this file records it.
  file_failed(outputs.history);
  end_file(outputs.history);
}

void end_run(FileOutputs& outputs, const RunSettings& settings, OpSink& sink) {
  // Only the history writes at the run's end.
  write_histories(outputs.history, settings, sink);
}

}  // namespace datmend
