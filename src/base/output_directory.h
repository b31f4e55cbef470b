// Where the output files of a data file go: beside it, or into the folder of "-o".
#ifndef DATMEND_BASE_OUTPUT_DIRECTORY_H_
#define DATMEND_BASE_OUTPUT_DIRECTORY_H_

#include <string>
#include <string_view>

namespace datmend {

// The directory, ready for an output's file name to be appended: with an empty
// `output_folder`, the drive and directory pieces of `input_path` ("logs/R260511.JPI" gives
// "logs/", "R260511.JPI" gives ""); else `output_folder` as typed, with a separator added
// when it does not end with one ("/" on POSIX, "\\" on Windows, where a drive alone such as
// "D:" names that drive's current directory and gets none).
std::string output_directory(std::string_view input_path, std::string_view output_folder);

}  // namespace datmend

#endif  // DATMEND_BASE_OUTPUT_DIRECTORY_H_
