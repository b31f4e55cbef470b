// Writes an aircraft's history page from the program's own pieces and two JSON texts (the
// aircraft's facts and its flights), for the browser tests' fixtures:
//
//   make_history_page <history.json> <flights.json> <page>
//
// The JSON must already be fit for the page: every "<" inside a string written as \u003c.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "pages/page_assets.h"

namespace {

bool read_text(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  *text = out.str();
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: make_history_page <history.json> <flights.json> <page>\n", stderr);
    return 2;
  }
  std::string history;
  std::string flights;
  if (!read_text(argv[1], &history) || !read_text(argv[2], &flights)) {
    std::fprintf(stderr, "make_history_page: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  std::string page;
  page += datmend::HISTORY_PAGE_HEAD;
  page += history;
  page += datmend::HISTORY_PAGE_MIDDLE;
  page += flights;
  page += datmend::HISTORY_PAGE_TAIL;
  std::ofstream out(argv[3], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_history_page: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
