/*
 * Turns the flight log's life into file operations for the sink: begin_file creates the file and
 * writes the names line, add_flight writes whole lines, and end_file or finish_after_error closes
 * it. The active flag makes later calls do nothing when "-l" is off or the log is closed.
 */
#include "log/log_output.h"

#include <utility>

#include "log/log_line.h"

namespace datmend {
namespace {

void send(LogOutput& log, FileStep step, std::string text = {}) {
  // Nothing reaches the sink, yet active still follows the calls.
  if (log.settings->discard_output) return;
  FileOp op;
  op.step = step;
  op.file = LOG_FILE;
  op.text = std::move(text);
  send_op(*log.sink, std::move(op));
}

}  // namespace

void begin_file(LogOutput& log, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink) {
  log.settings = &settings;
  log.sink = &sink;
  log.active = false;
  if (!options.flight_log) return;
  send(log, FileStep::kCreate,
       output_path(facts, data_file_sibling_name(facts, "-FLIGHTS", ".CSV")));
  // Set only once the create was sent: a create that throws leaves nothing for finish_after_error
  // to close.
  log.active = true;
  std::string names;
  append_log_names(names);
  send(log, FileStep::kWriteWhole, std::move(names));
}

void add_flight(LogOutput& log, const FlightSummary& summary) {
  if (!log.active) return;
  log.line.clear();
  append_log_line(log.line, summary);
  send(log, FileStep::kWriteWhole, log.line);
}

void end_file(LogOutput& log) {
  if (!log.active) return;
  // Cleared first, so a close that throws is not tried again by finish_after_error.
  log.active = false;
  send(log, FileStep::kCloseChecked);
}

void finish_after_error(LogOutput& log) {
  if (!log.active) return;
  log.active = false;
  // Closing reports nothing; the lines written before the error stay.
  try {
    send(log, FileStep::kClose);
  } catch (...) {
  }
}

}  // namespace datmend
