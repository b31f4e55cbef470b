// The CPUs this process may use, as "taskset" and a container's CPU quota limit them.
// Linux only: affinity masks and control groups are Linux's.
#ifdef __linux__

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace datmend {
namespace {

// As under "taskset -c <cpu>": the calling thread may run on one CPU only.
TEST(CpuCount, AffinityOfOneCpu) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const unsigned all = platform::usable_cpu_count();
  EXPECT_GE(all, 1u);
  EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&saved)));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned limited = platform::usable_cpu_count();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(limited, 1u);
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// A control group of its own with a quota of one CPU (version 2 when its cpu controller is
// available, else version 1), where a child process asks; skipped where no group may be made.
TEST(CpuCount, QuotaOfACgroup) {
  if (sysconf(_SC_NPROCESSORS_ONLN) < 2) GTEST_SKIP() << "one CPU: a quota of one changes nothing";
  std::ifstream controllers("/sys/fs/cgroup/cgroup.subtree_control");
  std::string list;
  std::getline(controllers, list);
  const bool version2 = (" " + list + " ").find(" cpu ") != std::string::npos;
  const std::string hierarchy = version2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/cpu";
  const std::string group = hierarchy + "/datmend-test-" + std::to_string(getpid());
  if (mkdir(group.c_str(), 0755) != 0) GTEST_SKIP() << "no cgroup may be made here";
  const bool limited = version2 ? write_text(group + "/cpu.max", "100000 100000")
                                : write_text(group + "/cpu.cfs_period_us", "100000") &&
                                      write_text(group + "/cpu.cfs_quota_us", "100000");
  int status = -1;
  if (limited) {
    const pid_t child = fork();
    if (child == 0) {
      // Joins the group, then asks; the answer is the exit status.
      const int procs = open((group + "/cgroup.procs").c_str(), O_WRONLY);
      if (procs < 0 || write(procs, "0", 1) != 1) _exit(100);
      _exit(static_cast<int>(platform::usable_cpu_count()));
    }
    waitpid(child, &status, 0);
  }
  rmdir(group.c_str());
  ASSERT_TRUE(limited) << "the quota could not be set";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace datmend

#endif  // __linux__
