// The parts of the platform layer that are the same on every system.
#include <cerrno>
#include <cstring>

#include "platform/directory_listing.h"
#include "platform/platform.h"
#include "platform/wildcard.h"

namespace datmend::platform {

std::string error_text(int error_number) { return std::strerror(error_number); }

// The self-check matters: moving a File into itself would otherwise close the handle and leave it
// at -1.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

int find_matching_entries(const std::string& directory, const std::string& pattern,
                          std::vector<std::string>* names) {
  names->clear();
  std::vector<std::string> listed;
  // A wildcard in the directory part, or a listing that fails, ends here with ENOENT and names
  // already cleared.
  if (has_wildcard(directory) || !list_directory(directory, &listed)) return ENOENT;
  // The home platform reports "." and ".." before every other entry.
  bool dot = false;
  bool dot_dot = false;
  std::vector<std::string> others;
  for (std::string& name : listed) {
    if (!wildcard_match(pattern, name)) continue;
    if (name == ".") {
      dot = true;
    } else if (name == "..") {
      dot_dot = true;
    } else {
      others.push_back(std::move(name));
    }
  }
  // "." and ".." go ahead of the other matches, which keep the order list_directory gave, so
  // listed "b", "..", "a" all matching yields "..", "b", "a".
  if (dot) names->emplace_back(".");
  if (dot_dot) names->emplace_back("..");
  names->insert(names->end(), std::make_move_iterator(others.begin()),
                std::make_move_iterator(others.end()));
  return names->empty() ? ENOENT : 0;
}

}  // namespace datmend::platform
