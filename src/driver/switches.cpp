/*
 * Parses the command line's switches into Options. is_switch decides whether an argument is a
 * switch at all. apply_switch reads its letter and then changes the Options, asks for the usage or
 * version text, or raises a fatal error. Switches are applied in the order they come, so each
 * affects only the file arguments after it. The flight number of "-f" goes through a lenient
 * reader that keeps only its low 16 bits.
 */
#include "driver/switches.h"

#include <cstdint>
#include <string>

#include "base/fatal_error.h"
#include "base/text.h"

namespace datmend {

const char USAGE_TEXT[] =
    "DATMEND [-r] [-s] [-p] [-l] [-a] [-k] [-f#] datfiles\n"
    "\n"
    "  datfiles are a list of .DAT or .JPI files to translate, wildcards allowed.\n"
    "\n"
    "  -r      Instead of translating the .DAT file to .CSV files, this will\n"
    "          merely change the .DAT file back to the older format which is\n"
    "          supported by EZSave. This should work on files which may have\n"
    "          options that are not yet recognized by this program. The resulting\n"
    "          file will be named with the suffix -MEND (e.g. Ryymmdd-MEND.DAT).\n"
    "          In the event of .JPI file names as input, it will always output names\n"
    "          with .DAT extension names so EZSave will find them easily.\n"
    "\n"
    "  -s      Suppress CSV file name suffixing (i.e. no Fnnnnn-MEND.CSV naming)\n"
    "  -f#     Display only flight #'s data (# is numeric value)\n"
    "  -o<dir> Write every output file into the folder <dir>, not beside its input\n"
    "  -p      Also write a chart of every flight (Fnnnnn-MEND.HTML) and a page of\n"
    "          the file's flights (name-FLIGHTS.HTML) to open in a web browser.\n"
    "  -l      Also write a log with a row for each flight (name-FLIGHTS.CSV)\n"
    "  -a      Also write each aircraft's history, each flight once, over the files\n"
    "          of the run (aircraft-HISTORY.CSV and aircraft-HISTORY.HTML)\n"
    "  -k      Keep going: a damaged or unreadable file is reported and the run\n"
    "          goes on with the next; it ends with status 1 if any file failed\n"
    "\n"
    "A few of the less common features of the .DAT files are not fully understood,\n"
    "so if there is some kind of translation error it could be an option\n"
    "that hasn't been seen and debugged yet. Particular cases may include recording\n"
    "engine temps in deg C, fuel flow in other than GPH, etc.\n"
    "Note that you can still use the -r option to get EZSave to work\n"
    "with your file in those cases.\n";

// The build passes the version of the project.
const char VERSION_TEXT[] = "datmend " DATMEND_VERSION "\n";

namespace {

// The flight number is read leniently: white space, an optional sign, then digits up to
// the first other character. No digits give 0; a value beyond the signed 32-bit range is
// held at the nearer end of that range before its low 16 bits are kept.
uint16_t read_flight_number(std::string_view text) {
  // White space is skipped with is_space, and a sign is taken only once, so "--5" reads no digits
  // and gives 0.
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr int64_t INT32_MIN_MAGNITUDE = int64_t{1} << 31;  // magnitude of INT32_MIN
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits stop counting once the magnitude passes 2^31. The value then already lies beyond
    // either bound, so the clamp gives the same result, and the product stays well inside 64 bits.
    if (magnitude <= INT32_MIN_MAGNITUDE) magnitude = magnitude * 10 + (text[i] - '0');
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  // The conversion to 32 bits is modular, so a negative number keeps its two's complement low
  // half: "-1" gives 65535, "70000" gives 4464, and anything clamped to INT32_MAX gives 65535.
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}

}  // namespace

bool is_switch(std::string_view arg) {
  // An empty argument is no switch.
  if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) return false;
#ifndef _WIN32
  // "/" also begins every absolute path here; "/r" and "/f12" stay switches.
  if (arg[0] == '/' && arg.find('/', 1) != std::string_view::npos) return false;
#endif
  return true;
}

SwitchAction apply_switch(std::string_view arg, Options& options) {
  if (arg == "--help") return SwitchAction::kShowUsage;
  if (arg == "--version") return SwitchAction::kShowVersion;
  // Only the second character counts, in either case: "-R" is "-r", and "-rs" sets only rewrite. A
  // lone "-" or "/" gives '\0' and falls to the unknown-switch error.
  const char letter = arg.size() >= 2 ? lower_ascii(arg[1]) : '\0';
  switch (letter) {
    case '?':
      return SwitchAction::kShowUsage;
    case 'f':
      // Only a bare "-f" is refused; "-fx" passes, reads no digits and so selects flight 0.
      if (arg.size() == 2) {
        fatal_error("-f argument must have the flight# follow without space separating it.");
      }
      options.only_flight = read_flight_number(arg.substr(2));
      return SwitchAction::kApplied;
    case 'o':
      if (arg.size() == 2) {
        fatal_error("-o argument must have the folder follow without space separating it.");
      }
      // The folder is kept as typed; process_path checks that it exists, once for each path.
      options.output_folder = arg.substr(2);
      return SwitchAction::kApplied;
    case 'r':
      options.rewrite = true;
      return SwitchAction::kApplied;
    case 's':
      options.no_suffix = true;
      return SwitchAction::kApplied;
    case 'p':
      // The build sets DATMEND_PAGES to 0 when it leaves the pages out.
      if (!DATMEND_PAGES) fatal_error("Chart pages are not part of this build.");
      options.pages = true;
      return SwitchAction::kApplied;
    case 'l':
      options.flight_log = true;
      return SwitchAction::kApplied;
    case 'a':
      options.history = true;
      return SwitchAction::kApplied;
    case 'k':
      options.keep_going = true;
      return SwitchAction::kApplied;
    default:
      // The message carries the whole argument and ends with a newline of its own.
      fatal_error("Unknown switch %s\n", std::string(arg).c_str());
  }
}

}  // namespace datmend
