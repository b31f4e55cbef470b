// The CPU quota that Linux control groups put on the process, as containers and service
// managers set it: read from the files of /proc and of the cgroup file systems.
#ifndef DATMEND_PLATFORM_CGROUP_CPU_H_
#define DATMEND_PLATFORM_CGROUP_CPU_H_

#include <optional>
#include <string>

namespace datmend::platform {

// The CPUs that the quotas of the process's cgroups allow, the smallest over its cgroup and
// their ancestors up to the root of each mounted hierarchy; empty when none sets a quota.
// /proc/self/cgroup names the process's cgroups and /proc/self/mountinfo where each
// hierarchy is mounted. Version 2 keeps the quota in cpu.max ("max 100000" for none, else
// "<quota> <period>" in microseconds); version 1, in the hierarchy that holds the "cpu"
// controller, in cpu.cfs_quota_us (-1 for none) and cpu.cfs_period_us. Both are read, as a
// hybrid system mounts both. Every path is read under `root`: "" for this system, or a
// directory laid out like one.
std::optional<double> cgroup_cpu_quota(const std::string& root);

}  // namespace datmend::platform

#endif  // DATMEND_PLATFORM_CGROUP_CPU_H_
