// Writes one CSV file per converted flight, beside the input: six quoted header lines, the
// column-name row and one row per sample. Every line ends with CR LF on every system, and
// byte positions count the CR bytes. At most one CSV file is open at a time.
//
// Calling order: begin_file once per data file; for each flight begin_flight (open_csv_file,
// write_csv_header), write_data_row for every row, end_flight (patch_duration,
// finish_csv_file). A run that ends with an error calls finish_after_error last, so the
// flight in progress keeps what was written before the error. Rows are formatted into the
// stream's buffer, and the stream hands the file's operations to its sink: only the writer
// at the sink's other end touches files.
#ifndef DATMEND_CSV_CSV_OUTPUT_H_
#define DATMEND_CSV_CSV_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "csv/csv_stream.h"
#include "csv/row_format.h"
#include "flight/flight_header.h"
#include "flight/flight_reader.h"
#include "summary/file_facts.h"

namespace datmend {

// The longest line the column table allows is under 512 bytes.
inline constexpr size_t MAX_LINE_BYTES = 512;

struct CsvOutput {
  // The data file being converted and the run, set by begin_file.
  const FileFacts* facts = nullptr;
  const RunSettings* settings = nullptr;
  // The current flight's file; active while one is open.
  CsvStream stream;
  std::string path;
  uint16_t flight_number = 0;
  uint64_t duration_pos = 0;  // where line 6 begins
  uint32_t duration_line_bytes = 0;
  RowMemo row_memo;  // the last row of the current flight
};

// The steps of the conversion loop.

// A data file's conversion begins: its CSV files go where its facts say, and its data rows
// follow their row plan. The file operations go to `sink`.
void begin_file(CsvOutput& csv, const FileFacts& facts, const RunSettings& settings, OpSink& sink);

// open_csv_file and write_csv_header.
void begin_flight(CsvOutput& csv, const FlightHeader& header);

// patch_duration and finish_csv_file: the flight's file is complete.
void end_flight(CsvOutput& csv, int64_t start_time, int64_t last_row_time);

// The run ends with an error: close_csv_file, so the flight in progress keeps what was
// written before the error. Never ends the run itself.
void finish_after_error(CsvOutput& csv);

// The file operations, in the order of one flight.

// Creates the flight's CSV file, "F%05d%s.CSV" where the file's outputs go, and makes it the
// stream's file. A file of that name is replaced. Fatal when the system refuses the path ("Unable
// to open output file %s:\n%s").
void open_csv_file(CsvOutput& csv, uint16_t flight_number);

// Writes lines 1 to 7 and sets duration_pos; the column-name row follows the header's own
// flags.
void write_csv_header(CsvOutput& csv, const FlightHeader& header);

// Writes one data row. Does nothing when no file is open.
void write_data_row(CsvOutput& csv, const FlightRow& row);

// Writes a text; every "\n" in it is stored as CR LF. Does nothing when no file is open.
void write_csv_line(CsvOutput& csv, std::string_view text);

// Writes out every row, then overwrites the duration placeholder of line 6 in the file with
// the flight's length in hours (a flight that ends before it starts, one without rows,
// keeps " 0.00"): a file that a failed write cuts short keeps the placeholder. A failed
// write or repositioning is fatal. Does nothing when no file is open.
void patch_duration(CsvOutput& csv, int64_t start_time, int64_t last_row_time);

// Writes out what is still buffered and closes the CSV file of a complete flight; does
// nothing when none is open. Fatal when a write fails, or when the system reports a failed
// write only at the close.
void finish_csv_file(CsvOutput& csv);

// Writes out what is still buffered and closes the CSV file; does nothing when none is
// open. Never ends the run, since it is the last step of a run that ends with an error.
void close_csv_file(CsvOutput& csv);

}  // namespace datmend

#endif  // DATMEND_CSV_CSV_OUTPUT_H_
