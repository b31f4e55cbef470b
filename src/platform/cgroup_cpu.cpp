#include "platform/cgroup_cpu.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace datmend::platform {
namespace {

// A cgroup hierarchy the process belongs to, and where it is mounted.
struct Hierarchy {
  bool version2 = false;
  std::string cgroup;       // the process's cgroup, from the hierarchy's root
  std::string mount_root;   // the cgroup that the mount shows at its mount point
  std::string mount_point;  // empty until its mount is found
};

// The whole of a small file; empty when it cannot be read. Plain C I/O: the program uses
// no iostreams, whose set-up would cost every run memory for this alone.
std::string read_text(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

bool has_word(std::string_view list, std::string_view word) {
  const std::vector<std::string_view> words = split(list, ',');
  return std::find(words.begin(), words.end(), word) != words.end();
}

// mountinfo writes a space, tab, newline or backslash in a path as "\ooo".
std::string unescape(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && field.size() - i > 3) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        text +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

// From /proc/self/cgroup: "0::<path>" for version 2, "<id>:<controllers>:<path>" for
// version 1, of which only the hierarchy of the "cpu" controller matters here.
std::vector<Hierarchy> own_cgroups(const std::string& text) {
  std::vector<Hierarchy> found;
  for (const std::string_view line : split(text, '\n')) {
    const size_t first = line.find(':');
    const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    Hierarchy hierarchy;
    hierarchy.cgroup = line.substr(second + 1);
    hierarchy.version2 = id == "0" && controllers.empty();
    if (hierarchy.version2 || has_word(controllers, "cpu")) found.push_back(hierarchy);
  }
  return found;
}

// Finds each hierarchy's mount in /proc/self/mountinfo: "<id> <parent> <dev> <root>
// <mount point> <options> [optional fields] - <type> <source> <super options>".
void find_mounts(const std::string& text, std::vector<Hierarchy>& hierarchies) {
  for (const std::string_view line : split(text, '\n')) {
    const size_t dash = line.find(" - ");
    if (dash == std::string_view::npos) continue;
    const std::vector<std::string_view> fields = split(line.substr(0, dash), ' ');
    const std::vector<std::string_view> tail = split(line.substr(dash + 3), ' ');
    if (fields.size() < 5 || tail.size() < 3) continue;
    const bool version2 = tail[0] == "cgroup2";
    if (!version2 && (tail[0] != "cgroup" || !has_word(tail[2], "cpu"))) continue;
    for (Hierarchy& hierarchy : hierarchies) {
      if (hierarchy.version2 != version2 || !hierarchy.mount_point.empty()) continue;
      hierarchy.mount_root = unescape(fields[3]);
      hierarchy.mount_point = unescape(fields[4]);
    }
  }
}

// The mount point without a trailing "/": "" for a hierarchy mounted at "/".
std::string mount_base(const Hierarchy& hierarchy) {
  std::string base = hierarchy.mount_point;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// The directory of the process's cgroup under the mount. A mount that shows some other
// part of the hierarchy (a container's own cgroup, its path given from the host's root)
// stands for the process's cgroup itself.
std::string cgroup_directory(const Hierarchy& hierarchy) {
  const std::string& root = hierarchy.mount_root;
  std::string_view below = hierarchy.cgroup;
  if (root != "/") {
    const bool inside =
        below.starts_with(root) && (below.size() == root.size() || below[root.size()] == '/');
    below = inside ? below.substr(root.size()) : std::string_view();
  }
  const std::string base = mount_base(hierarchy);
  std::string directory = base;
  for (const std::string_view piece : split(below, '/')) {
    // A cgroup outside the namespace's root ("/../..") is seen from its mount alone.
    if (piece == "..") return base;
    if (piece.empty() || piece == ".") continue;
    directory += '/';
    directory += piece;
  }
  return directory;
}

// The whole number that `text` begins with, after blanks; empty when there is none.
std::optional<int64_t> leading_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The quota of one cgroup directory, in CPUs.
std::optional<double> quota_of(const std::string& directory, bool version2) {
  std::optional<int64_t> quota;
  std::optional<int64_t> period;
  if (version2) {
    // "max 100000" has no quota, and no number to read first.
    const std::string text = read_text(directory + "/cpu.max");
    const size_t blank = text.find(' ');
    quota = leading_number(text);
    if (blank != std::string::npos) period = leading_number(std::string_view(text).substr(blank));
  } else {
    quota = leading_number(read_text(directory + "/cpu.cfs_quota_us"));
    period = leading_number(read_text(directory + "/cpu.cfs_period_us"));
  }
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<double>(*quota) / static_cast<double>(*period);
}

}  // namespace

std::optional<double> cgroup_cpu_quota(const std::string& root) {
  std::vector<Hierarchy> hierarchies = own_cgroups(read_text(root + "/proc/self/cgroup"));
  if (hierarchies.empty()) return std::nullopt;
  find_mounts(read_text(root + "/proc/self/mountinfo"), hierarchies);
  std::optional<double> smallest;
  for (const Hierarchy& hierarchy : hierarchies) {
    if (hierarchy.mount_point.empty()) continue;
    // Every ancestor's quota holds too, up to the mount point.
    const size_t base_size = mount_base(hierarchy).size();
    std::string directory = cgroup_directory(hierarchy);
    for (;;) {
      const std::optional<double> quota = quota_of(root + directory, hierarchy.version2);
      if (quota && (!smallest || *quota < *smallest)) smallest = quota;
      if (directory.size() <= base_size) break;
      directory.erase(directory.rfind('/'));
    }
  }
  return smallest;
}

}  // namespace datmend::platform
