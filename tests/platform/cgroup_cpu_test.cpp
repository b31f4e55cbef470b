/*
 * Tests cgroup_cpu_quota, which takes a root directory and reads the process's cgroup file, the
 * mount table and the controller files beneath it. It returns the CPU limit as a number of CPUs,
 * or nothing. Each FakeSystem is written into a fresh temporary directory and checked against its
 * expected quota. The cases cover cgroup version 2 and version 1, a hybrid layout, an ancestor
 * with a smaller quota, container and namespace paths, an escaped mount point, and systems with no
 * cgroup file system.
 */
#include "platform/cgroup_cpu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace datmend::platform {
namespace {

// A system's files laid out under a temporary directory: /proc/self/cgroup,
// /proc/self/mountinfo and the files of the cgroup trees.
struct FakeSystem {
  const char* label;
  std::string cgroup;
  std::string mountinfo;
  std::vector<std::pair<std::string, std::string>> files;  // path, contents
  // Expected answer, quota over period, or empty when there is no limit; for example "150000
  // 100000" gives 1.5.
  std::optional<double> quota;
};

// One mountinfo line for cgroup2 at /sys/fs/cgroup; its fourth field, the root of the mount within
// the hierarchy, is "/".
constexpr const char* V2_MOUNT = "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
// Two version 1 mounts, so the code must pick the one whose options name the cpu controller rather
// than memory.
constexpr const char* V1_MOUNTS =
    "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

TEST(CgroupCpu, QuotaOfTheProcesssCgroupAndItsAncestors) {
  const FakeSystem systems[] = {
      {"v2 without a quota",
       "0::/user.slice/session-1.scope\n",
       V2_MOUNT,
       {{"/sys/fs/cgroup/user.slice/session-1.scope/cpu.max", "max 100000\n"}},
       std::nullopt},
      {"v2 quota of one and a half CPUs",
       "0::/system.slice/build.service\n",
       V2_MOUNT,
       {{"/sys/fs/cgroup/system.slice/build.service/cpu.max", "150000 100000\n"}},
       1.5},
      {"v2 parent's quota is smaller",
       "0::/a/b\n",
       V2_MOUNT,
       {{"/sys/fs/cgroup/a/b/cpu.max", "300000 100000\n"},
        {"/sys/fs/cgroup/a/cpu.max", "50000 100000\n"}},
       0.5},
      {"v2 container: the mount shows the container's own cgroup",
       "0::/docker/abc\n",
       "30 23 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/cpu.max", "200000 100000\n"}},
       2.0},
      {"v2 cgroup namespace outside its root",
       "0::/../../x\n",
       V2_MOUNT,
       {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"}},
       1.0},
      {"v1 quota in the cpu hierarchy",
       "5:memory:/job\n4:cpu,cpuacct:/job\n0::/job\n",
       V1_MOUNTS,
       {{"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       2.5},
      {"v1 without a quota",
       "4:cpu,cpuacct:/job\n",
       V1_MOUNTS,
       {{"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"hybrid: v2 mounted beside v1, the quota in v1",
       "4:cpu,cpuacct:/\n0::/\n",
       std::string(V1_MOUNTS) + "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "100000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
       1.0},
      {"mount point with a space, escaped",
       "0::/j\n",
       "30 23 0:26 / /mnt/cgroup\\040root rw shared:9 - cgroup2 none rw\n",
       {{"/mnt/cgroup root/j/cpu.max", "20000 100000\n"}},
       0.2},
      {"no cgroup file system mounted",
       "0::/j\n",
       "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n",
       {{"/sys/fs/cgroup/j/cpu.max", "20000 100000\n"}},
       std::nullopt},
      {"no cgroups at all", "", "", {}, std::nullopt},
  };
  for (const FakeSystem& system : systems) {
    testing::TempDir root;
    std::filesystem::create_directories(root.file("proc/self"));
    root.write("proc/self/cgroup", system.cgroup);
    root.write("proc/self/mountinfo", system.mountinfo);
    for (const auto& [path, contents] : system.files) {
      // Each listed path begins with '/', so it joins the root's string directly, while substr(1)
      // makes it relative for write.
      const std::filesystem::path file = root.path() + path;
      std::filesystem::create_directories(file.parent_path());
      root.write(path.substr(1), contents);
    }
    // The quota is looked up under the temporary root, not the real system.
    EXPECT_EQ(cgroup_cpu_quota(root.path()), system.quota) << system.label;
  }
}

}  // namespace
}  // namespace datmend::platform
