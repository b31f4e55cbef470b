// A small file system of its own for a test: a tmpfs of a few pages, mounted inside a
// temporary directory, that fills up as a real disk does. Mounting needs privileges; a test
// without them falls back to the file-size limit or skips. POSIX (Linux) only.
#ifndef DATMEND_TESTS_SUPPORT_SMALL_DISK_H_
#define DATMEND_TESTS_SUPPORT_SMALL_DISK_H_

#include <cstddef>
#include <string>

namespace datmend::testing {

class SmallDisk {
 public:
  // Mounts a tmpfs of `pages` pages at `path`, an empty directory.
  SmallDisk(const std::string& path, size_t pages);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// The size of a page, the unit in which a tmpfs hands out space.
size_t page_bytes();

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_SMALL_DISK_H_
