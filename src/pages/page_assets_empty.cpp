// The pieces of the chart pages in a build without them (DATMEND_PAGES=OFF), where "-p" is
// refused and no page is ever written; the code that formats pages still links.
#include "pages/page_assets.h"

namespace datmend {

extern const std::string_view FLIGHT_PAGE_HEAD{};
extern const std::string_view FLIGHT_PAGE_TAIL{};
extern const std::string_view FLIGHTS_PAGE_HEAD{};
extern const std::string_view FLIGHTS_PAGE_MIDDLE{};
extern const std::string_view FLIGHTS_PAGE_TAIL{};
extern const std::string_view HISTORY_PAGE_HEAD{};
extern const std::string_view HISTORY_PAGE_MIDDLE{};
extern const std::string_view HISTORY_PAGE_TAIL{};

}  // namespace datmend
