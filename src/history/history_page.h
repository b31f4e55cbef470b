// The page of an aircraft's history: HISTORY_PAGE_HEAD, the aircraft's facts as a JSON object,
// HISTORY_PAGE_MIDDLE, the array of its flights, HISTORY_PAGE_TAIL. The keys are those that
// pages/dom.js lists. Formatting only.
#ifndef DATMEND_HISTORY_HISTORY_PAGE_H_
#define DATMEND_HISTORY_HISTORY_PAGE_H_

#include <cstddef>
#include <span>
#include <string>

#include "history/history.h"

namespace datmend {

// Appends the whole page; `order` lists the flights to show, in order.
void format_history_page(std::string& out, const AircraftHistory& history,
                         std::span<const size_t> order);

}  // namespace datmend

#endif  // DATMEND_HISTORY_HISTORY_PAGE_H_
