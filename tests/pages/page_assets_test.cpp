/*
 * Checks the fixed HTML pieces from which the program builds its three pages. Each head or middle
 * piece must end by opening a JSON script element with the right id, and the piece after it must
 * begin by closing that element. Joined around small JSON values, the pieces must form a whole
 * HTML document. That document inlines the chart library, its licence and its styles, reads its
 * data through PageDom.readJson, and refers to nothing outside the page.
 */
#include "pages/page_assets.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace datmend {
namespace {

// True when part occurs anywhere in text; an empty part always matches.
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The program writes JSON right after each head or middle piece, inside the element that
// piece opens, and the next piece closes it.
TEST(PageAssets, PiecesOpenAndCloseTheDataElements) {
  struct Case {
    const char* name;
    std::string_view before;
    std::string_view after;
    std::string_view id;
  };
  const Case cases[] = {
      {"flight page", FLIGHT_PAGE_HEAD, FLIGHT_PAGE_TAIL, "flight-data"},
      {"flights page, facts", FLIGHTS_PAGE_HEAD, FLIGHTS_PAGE_MIDDLE, "file-data"},
      {"flights page, flights", FLIGHTS_PAGE_MIDDLE, FLIGHTS_PAGE_TAIL, "flights-data"},
      {"history page, facts", HISTORY_PAGE_HEAD, HISTORY_PAGE_MIDDLE, "history-data"},
      {"history page, flights", HISTORY_PAGE_MIDDLE, HISTORY_PAGE_TAIL, "flights-data"},
  };
  for (const Case& c : cases) {
    std::string opening =
        std::string("<script type=\"application/json\" id=\"") + std::string(c.id) + "\">";
    // Guards the substr below, whose start is an unsigned difference and would wrap around if the
    // piece were shorter than the opening tag.
    ASSERT_GE(c.before.size(), opening.size()) << c.name;
    EXPECT_EQ(c.before.substr(c.before.size() - opening.size()), opening) << c.name;
    EXPECT_EQ(c.after.substr(0, 9), "</script>") << c.name;
  }
}

TEST(PageAssets, PagesAreWholeAndSelfContained) {
  struct Case {
    const char* name;
    std::string page;
    std::string_view script;
  };
  const Case cases[] = {
      {"flight page", std::string(FLIGHT_PAGE_HEAD) + "{}" + std::string(FLIGHT_PAGE_TAIL),
       "PageDom.readJson('flight-data')"},
      {"flights page",
       std::string(FLIGHTS_PAGE_HEAD) + "{}" + std::string(FLIGHTS_PAGE_MIDDLE) + "[]" +
           std::string(FLIGHTS_PAGE_TAIL),
       "PageDom.readJson('flights-data')"},
      {"history page",
       std::string(HISTORY_PAGE_HEAD) + "{}" + std::string(HISTORY_PAGE_MIDDLE) + "[]" +
           std::string(HISTORY_PAGE_TAIL),
       "PageDom.readJson('history-data')"},
  };
  for (const Case& c : cases) {
    // Fifteen characters is exactly the length of "<!DOCTYPE html>", so the page must begin with
    // it.
    EXPECT_EQ(c.page.substr(0, 15), "<!DOCTYPE html>") << c.name;
    EXPECT_TRUE(contains(c.page, "</html>\n")) << c.name;
    EXPECT_TRUE(contains(c.page, "var uPlot=")) << c.name << ": the chart library is inlined";
    EXPECT_TRUE(contains(c.page, "Copyright (c)")) << c.name << ": with its licence notice";
    EXPECT_TRUE(contains(c.page, ".uplot")) << c.name << ": and its styles";
    EXPECT_TRUE(contains(c.page, c.script)) << c.name;
    // Nothing is loaded from anywhere: no URL, no src or href attribute in the fixed parts.
    for (std::string_view bad : {"http:", "https:", "src=", "<link", "@import"}) {
      EXPECT_FALSE(contains(c.page, bad)) << c.name << " holds " << bad;
    }
    // No "@data@" marker may remain in a joined page.
    EXPECT_FALSE(contains(c.page, "@data@")) << c.name;
  }
}

}  // namespace
}  // namespace datmend
