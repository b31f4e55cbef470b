// The names of a flight's columns, as its column-name row lists them.
#ifndef DATMEND_COLUMNS_COLUMN_NAMES_H_
#define DATMEND_COLUMNS_COLUMN_NAMES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace datmend {

// Every column of the table that `flags` select for `model`, for pass 0 and then (twin
// only) pass 1, in table order, each with its "L" or "R" prefix on the twin. Without
// "TIME", and with "MARK" when the flags select it.
std::vector<std::string> column_names(uint16_t model, uint32_t flags);

}  // namespace datmend

#endif  // DATMEND_COLUMNS_COLUMN_NAMES_H_
