#include "convert/file_outputs.h"

namespace datmend {

void begin_file(FileOutputs& outputs, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink) {
  outputs.facts = &facts;
  begin_file(outputs.log, facts, options, settings, sink);
  begin_file(outputs.flights_page, facts, options, settings, sink);
}

void add_flight(FileOutputs& outputs, const FlightSummary& summary) {
  add_flight(outputs.log, summary);
  add_flight(outputs.flights_page, summary);
}

void end_file(FileOutputs& outputs) {
  end_file(outputs.log);
  end_file(outputs.flights_page);
}

void finish_after_error(FileOutputs& outputs) noexcept {
  finish_after_error(outputs.log);
  finish_after_error(outputs.flights_page);
}

}  // namespace datmend
