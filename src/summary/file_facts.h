// What every output needs to know of the data file being converted: where its outputs go
// and what they are called, its header's facts and the plans of its rows and figures. Built
// once per data file, before its first flight, and shared read-only by every output and
// every thread that converts its flights.
#ifndef DATMEND_SUMMARY_FILE_FACTS_H_
#define DATMEND_SUMMARY_FILE_FACTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/options.h"
#include "columns/row_plan.h"
#include "header/file_state.h"
#include "summary/flight_figures.h"

namespace datmend {

struct FileFacts {
  // Names.
  std::string input_name;  // the data file's name and extension: "R260511.JPI"
  std::string stem;        // its name without the extension: "R260511"
  // Where its outputs go, as a prefix of their paths: the input's drive and directory ("" for
  // the current directory, "logs/" for "logs/R260511.JPI"), or the folder of "-o".
  std::string output_directory;
  bool no_suffix = false;  // "-s": flight files without "-MEND"

  // The header's facts.
  std::string aircraft;
  uint16_t model = 0;
  uint16_t firmware = 0;
  uint32_t feature_flags = 0;

  // Every flight's data rows print the fields of row_plan, whose columns are named by
  // column_names (in CSV order, without "TIME" and "MARK"), and feed figure_plan.
  RowPlan row_plan;
  std::vector<std::string> column_names;
  FigurePlan figure_plan;
};

void build_file_facts(FileFacts& facts, const FileState& state, const Options& options);

// The name of a flight's file: "F00012-MEND" (or "F00012" with "-s") and `extension`.
std::string flight_file_name(uint16_t flight_number, bool no_suffix, std::string_view extension);

// The name of a file that belongs to the whole data file: "R260511" + `suffix` + `extension`
// ("R260511-FLIGHTS.CSV").
std::string data_file_sibling_name(const FileFacts& facts, std::string_view suffix,
                                   std::string_view extension);

// Where an output called `name` goes.
inline std::string output_path(const FileFacts& facts, std::string_view name) {
  return facts.output_directory + std::string(name);
}

}  // namespace datmend

#endif  // DATMEND_SUMMARY_FILE_FACTS_H_
