#include "support/small_disk.h"

#include <unistd.h>

#ifdef __linux__
#include <sys/mount.h>
#endif

namespace datmend::testing {

size_t page_bytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

SmallDisk::SmallDisk(const std::string& path, size_t pages) : path_(path) {
#ifdef __linux__
  const std::string options = "size=" + std::to_string(pages * page_bytes()) + ",mode=0777";
  mounted_ = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
#else
  (void)pages;
#endif
}

SmallDisk::~SmallDisk() {
#ifdef __linux__
  // Detached, so that a file some process still holds open cannot keep it mounted.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
#endif
}

}  // namespace datmend::testing
