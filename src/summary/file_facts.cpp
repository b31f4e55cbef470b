/*
 * Fills a FileFacts from a data file's header state and the options, planning its data rows,
 * column names and figures from the model and feature flags, and builds output names: one per
 * flight from its number, and one per data file from its stem.
 */
#include "summary/file_facts.h"

#include <cstdio>

#include "base/output_directory.h"
#include "base/path_pieces.h"
#include "columns/column_names.h"

namespace datmend {

void build_file_facts(FileFacts& facts, const FileState& state, const Options& options) {
  const PathPieces input = split_path(state.input_path);
  facts.input_name = input.name + input.extension;
  facts.stem = input.name;
  facts.output_directory = output_directory(state.input_path, options.output_folder);
  facts.no_suffix = options.no_suffix;
  facts.aircraft = state.aircraft_number;
  facts.model = state.config.model;
  facts.firmware = state.config.firmware_version;
  facts.feature_flags = state.config.feature_flags;
  // The planning calls read facts.model and facts.feature_flags, so those must be set first.
  plan_data_row(facts.row_plan, facts.model, facts.feature_flags);
  facts.column_names = column_names(facts.model, facts.feature_flags);
  // The names follow the same walk as the plan, "MARK" last.
  facts.column_names.resize(facts.row_plan.count);
  plan_figures(facts.figure_plan, facts.model, facts.feature_flags);
}

std::string flight_file_name(uint16_t flight_number, bool no_suffix, std::string_view extension) {
  char name[16];
  // "%05u" pads to five digits and a uint16_t never exceeds five, so flight 12 gives
  // "F00012-MEND": 11 characters and the NUL, within the 16-byte buffer.
  const int length = std::snprintf(name, sizeof name, "F%05u%s",
                                   static_cast<unsigned>(flight_number), no_suffix ? "" : "-MEND");
  std::string result(name, static_cast<size_t>(length));
  result += extension;
  return result;
}

std::string data_file_sibling_name(const FileFacts& facts, std::string_view suffix,
                                   std::string_view extension) {
  std::string name = facts.stem;
  name += suffix;
  name += extension;
  return name;
}

}  // namespace datmend
