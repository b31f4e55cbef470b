/*
 * Writes a page through "<path>.tmp". open_page_file creates the temporary file, append_page_file
 * adds bytes to it, and commit_page_file closes it and renames it to the final name, while
 * discard_page_file removes it. The pending flag records whether the temporary file still exists
 * and may need removing.
 */
#include "pages/page_file.h"

#include <utility>

namespace datmend {

int open_page_file(PageFile& page, std::string path) {
  // Reopening first closes and removes any earlier pending temporary file.
  discard_page_file(page);
  page.path = std::move(path);
  page.temp_path = page.path + ".tmp";
  const int error = platform::create_for_writing(page.temp_path, &page.file);
  page.pending = error == 0;
  return error;
}

int append_page_file(PageFile& page, std::string_view bytes) {
  // Empty input writes nothing and succeeds.
  if (bytes.empty()) return 0;
  return platform::write_bytes(page.file, bytes.data(), bytes.size());
}

int commit_page_file(PageFile& page) {
  int error = page.file.close();
  // The rename happens only once the close succeeded, so unflushed bytes never reach the final
  // name.
  if (error == 0) error = platform::rename_file(page.temp_path, page.path);
  if (error != 0) {
    discard_page_file(page);
    return error;
  }
  page.pending = false;
  return 0;
}

void discard_page_file(PageFile& page) {
  page.file.close();
  // Removal happens only while pending, so a committed page is never deleted.
  if (page.pending) platform::remove_file(page.temp_path);
  page.pending = false;
}

}  // namespace datmend
