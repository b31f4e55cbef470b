// The command-line switches: "-" or "/" followed by a letter, in either case, and the long
// forms "--help" and "--version". Each switch changes the Options for every file argument
// after it.
#ifndef DATMEND_DRIVER_SWITCHES_H_
#define DATMEND_DRIVER_SWITCHES_H_

#include <string_view>

#include "base/options.h"

namespace datmend {

// The usage text, every line ending with "\n".
extern const char USAGE_TEXT[];

// "datmend " and the program's version, ending with "\n".
extern const char VERSION_TEXT[];

// True for an argument that begins with "-" or "/", whatever follows, except on POSIX for
// one that begins with "/" and holds another "/" later: that is an absolute path ("/x.dat"
// stays a switch). On Windows every argument that begins with "/" is a switch.
bool is_switch(std::string_view arg);

enum class SwitchAction {
  kApplied,      // Options changed; go on with the next argument
  kShowUsage,    // "-?" or "--help": print the usage text and end the run with status 0
  kShowVersion,  // "--version": print VERSION_TEXT and end the run with status 0
};

// Applies one switch argument to `options`. Only the second character decides: "-rs" sets
// only `rewrite`; the long forms must match whole ("--helpx" is unknown). "-f#" sets `only_flight`
// to the low 16 bits of the number that follows; "-o<folder>" sets `output_folder` to the rest
// of the argument, as typed. An unknown or missing letter, "-f" or "-o" with nothing after
// it, and "-p" in a build without the chart pages are fatal errors.
SwitchAction apply_switch(std::string_view arg, Options& options);

}  // namespace datmend

#endif  // DATMEND_DRIVER_SWITCHES_H_
