// The switches of the command line. One Options serves the whole run: all clear at start,
// changed only by switches, never reset.
#ifndef DATMEND_BASE_OPTIONS_H_
#define DATMEND_BASE_OPTIONS_H_

#include <cstdint>
#include <string>

namespace datmend {

struct Options {
  bool rewrite = false;      // "-r": write the legacy copy instead of CSV files
  bool no_suffix = false;    // "-s": CSV names without "-MEND"
  uint16_t only_flight = 0;  // "-f#": 0 converts every flight, else only this number
  bool pages = false;        // "-p": also write the chart pages
  bool flight_log = false;   // "-l": also write the file's flight log
  bool history = false;      // "-a": gather the flights into their aircraft's history
  bool keep_going = false;   // "-k": a damaged data file does not end the run
  // "-o<folder>": where every output file goes, as typed; empty: beside its input.
  std::string output_folder;
};

}  // namespace datmend

#endif  // DATMEND_BASE_OPTIONS_H_
