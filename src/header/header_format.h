// Constants of the text header that the rest of the program shares.
#ifndef DATMEND_HEADER_HEADER_FORMAT_H_
#define DATMEND_HEADER_HEADER_FORMAT_H_

#include <cstdint>

namespace datmend {

inline constexpr uint16_t TWIN_MODEL = 760;   // the twin-engine instrument ("$C" model)
inline constexpr uint32_t MAX_FLIGHTS = 512;  // flight directory entries ("$D") per file

// The engines an instrument watches: 2 for the twin model, 1 for every other.
constexpr int engine_count(uint16_t model) { return model == TWIN_MODEL ? 2 : 1; }

}  // namespace datmend

#endif  // DATMEND_HEADER_HEADER_FORMAT_H_
