/*
 * Uses the input's drive and directory pieces, or takes the typed folder and makes it end in a
 * separator.
 */
#include "base/output_directory.h"

#include "base/path_pieces.h"

namespace datmend {

std::string output_directory(std::string_view input_path, std::string_view output_folder) {
  if (output_folder.empty()) {
    const PathPieces input = split_path(input_path);
    return input.drive + input.directory;
  }
  std::string directory(output_folder);
  // back() needs a non-empty folder, which the empty case above excludes.
  const char last = directory.back();
  if (last == '/' || last == '\\') return directory;
#ifdef _WIN32
  if (directory.size() == 2 && last == ':') return directory;
  directory += '\\';
#else
  directory += '/';
#endif
  return directory;
}

}  // namespace datmend
