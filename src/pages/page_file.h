// The file operations of a page: it is written under a temporary name beside its final one
// (the final name + ".tmp") and renamed into place when complete, so no half-written page
// ever lies under the final name, and an older page of that name stays until then. The
// bytes come formatted from elsewhere; nothing here formats.
//
// Every step returns the system's error number (0: done) and leaves the reporting to the
// caller, which may be ending the run after another error.
#ifndef DATMEND_PAGES_PAGE_FILE_H_
#define DATMEND_PAGES_PAGE_FILE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace datmend {

struct PageFile {
  platform::File file;    // the temporary file, open from open_page_file to the end
  std::string path;       // the final name
  std::string temp_path;  // where the bytes go until commit_page_file
  bool pending = false;   // the temporary file exists
};

// Creates (or empties) the temporary file of the page `path`.
int open_page_file(PageFile& page, std::string path);

// Appends bytes as they are (no line-end translation).
int append_page_file(PageFile& page, std::string_view bytes);

// Closes the temporary file and renames it to the final name, replacing a file there. On
// failure the temporary file is removed and the final name left as it was.
int commit_page_file(PageFile& page);

// Closes and removes the temporary file, if any; the final name is left as it was.
void discard_page_file(PageFile& page);

}  // namespace datmend

#endif  // DATMEND_PAGES_PAGE_FILE_H_
