// The part of the directory search that differs by system; the matching of the names and
// their order are shared (platform_common.cpp).
#ifndef DATMEND_PLATFORM_DIRECTORY_LISTING_H_
#define DATMEND_PLATFORM_DIRECTORY_LISTING_H_

#include <string>
#include <vector>

namespace datmend::platform {

// Appends the name of every entry of `directory` ("" is the current directory), "." and
// ".." included, in the order the system lists them. False when it cannot be listed.
bool list_directory(const std::string& directory, std::vector<std::string>* names);

}  // namespace datmend::platform

#endif  // DATMEND_PLATFORM_DIRECTORY_LISTING_H_
