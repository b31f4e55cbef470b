// The platform layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

#include <utility>

#include "platform/cgroup_cpu.h"
#include "platform/directory_listing.h"
#include "platform/platform.h"
#include "platform/temporary_list.h"
#include "platform/wildcard.h"
#include "platform/zone_rules.h"

namespace datmend::platform {
namespace {

// How far either side of a local clock reading local_to_calendar looks for a change of offset.
constexpr int64_t CHANGE_PROBE_SECONDS = 25 * 3600;

// Paths are kept as typed; the system sees "/" for either separator.
std::string native_path(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

// An empty TZ would read as UTC in the C library; the home platform then takes the
// system's zone instead. Threads converting flights ask for local times at once: the first
// one prepares the zone while the others wait.
std::atomic<bool> time_zone_prepared{false};
std::mutex time_zone_mutex;

void prepare_time_zone() {
  if (time_zone_prepared.load(std::memory_order_acquire)) return;
  std::lock_guard lock(time_zone_mutex);
  if (time_zone_prepared.load(std::memory_order_relaxed)) return;
  const char* tz = std::getenv("TZ");
  if (tz != nullptr && tz[0] == '\0') unsetenv("TZ");
  tzset();
  time_zone_prepared.store(true, std::memory_order_release);
}

// The signals that interrupt a run, each blocked while the handler of any of them runs.
constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

// The thread that creates the temporary files (main's); set before any handler is installed.
pthread_t signal_owner;

void remove_path(const char* path) { ::unlink(path); }

extern "C" void on_interrupt(int signal_number) {
  const int saved_errno = errno;
  if (!pthread_equal(pthread_self(), signal_owner)) {
    // Handled on the thread that creates the temporary files, which then never goes on to
    // create another.
    pthread_kill(signal_owner, signal_number);
  } else {
    remove_listed_temporaries(remove_path, nullptr);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    // Blocked until this handler returns; then it ends the process by the signal, with the
    // status a shell or a parent process expects.
    raise(signal_number);
  }
  errno = saved_errno;
}

// An interrupt that came while the file was being listed or created: the run is ending.
[[noreturn]] void wait_for_the_end() {
  for (;;) pause();
}

}  // namespace

void set_up_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  signal_owner = pthread_self();
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : INTERRUPTS) sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : INTERRUPTS) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &action, nullptr);
  }
}

unsigned usable_cpu_count() {
  long count = 0;
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
#endif
  // Beyond the fixed set's 1024 CPUs, or without affinity masks: the CPUs online.
  if (count <= 0) count = sysconf(_SC_NPROCESSORS_ONLN);
  if (count <= 0) count = 1;
  if (const std::optional<double> quota = cgroup_cpu_quota(""); quota) {
    count = std::min(count, static_cast<long>(std::ceil(*quota)));
  }
  return static_cast<unsigned>(std::clamp(count, 1L, static_cast<long>(UINT_MAX)));
}

int File::close() {
  if (handle_ == -1) return 0;
  const int result = ::close(static_cast<int>(handle_));
  handle_ = -1;
  return result != 0 ? errno : 0;
}

bool list_directory(const std::string& directory, std::vector<std::string>* names) {
  DIR* dir = opendir(directory.empty() ? "." : native_path(directory).c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    // A "\\" in a stored name would read as a separator in the path made from it.
    if (name.find('\\') == std::string_view::npos) names->emplace_back(name);
  }
  closedir(dir);
  // The home platform's usual file systems list their entries sorted by name.
  std::sort(names->begin(), names->end(), name_order_less);
  return true;
}

bool is_directory(const std::string& path) {
  struct stat info;
  return stat(native_path(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int open_for_reading(const std::string& path, File* file) {
  // Without O_NONBLOCK a FIFO that a pattern happens to match would block the run until
  // some other program opened it for writing.
  const int fd = ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  File opened(fd);
  struct stat info;
  if (fstat(fd, &info) != 0) return errno;
  // The home platform refuses to open a directory as a file.
  if (S_ISDIR(info.st_mode)) return EACCES;
  // O_NONBLOCK changes nothing for a regular file, the usual case: no need to clear it.
  if (S_ISREG(info.st_mode)) {
    *file = std::move(opened);
    return 0;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) return errno;
  *file = std::move(opened);
  return 0;
}

int create_for_writing(const std::string& path, File* file) {
  // Without O_NONBLOCK a FIFO under the name would block the run until some other program
  // opened it for reading; with it, the open fails at once when none has.
  const int fd = ::open(native_path(path).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return errno;
  File opened(fd);
  struct stat info;
  if (fstat(fd, &info) != 0) return errno;
  // O_NONBLOCK changes nothing for a regular file, the usual case: no need to clear it.
  if (S_ISREG(info.st_mode)) {
    *file = std::move(opened);
    return 0;
  }
  // A FIFO that a reader holds open takes writes, but the duration patch of a CSV file
  // needs a file that can be repositioned: it is refused now, before anything is written.
  if (lseek(fd, 0, SEEK_CUR) < 0) return errno;
  const int status = fcntl(fd, F_GETFL);
  if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) return errno;
  *file = std::move(opened);
  return 0;
}

int create_temporary(const std::string& path, File* file) {
  const std::string native = native_path(path);
  size_t entry = 0;
  switch (list_temporary(native, &entry)) {
    case Listing::kListed:
      break;
    case Listing::kFull:
      return native.size() >= MAX_TEMPORARY_PATH ? ENAMETOOLONG : EMFILE;
    case Listing::kInterrupted:
      wait_for_the_end();
  }
  // A leftover of an earlier run, or a link planted under the name: unlink removes the
  // entry itself, and O_EXCL then refuses anything that appears under the name meanwhile.
  const int unlinked = ::unlink(native.c_str()) == 0 ? 0 : errno;
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // What is in the way says more than "File exists" (a directory: "Is a directory").
    const int error = errno == EEXIST && unlinked != 0 && unlinked != ENOENT ? unlinked : errno;
    unlist_temporary(entry);
    return error;
  }
  if (!confirm_temporary(entry)) {
    ::unlink(native.c_str());
    wait_for_the_end();
  }
  *file = File(fd);
  return 0;
}

int commit_temporary(const std::string& path, const std::string& to) {
  const std::string native = native_path(path);
  const int error = rename_file(path, to);
  if (size_t entry = 0; find_temporary(native, &entry)) unlist_temporary(entry);
  return error;
}

int discard_temporary(const std::string& path) {
  const std::string native = native_path(path);
  const int error = remove_file(path);
  if (size_t entry = 0; find_temporary(native, &entry)) unlist_temporary(entry);
  return error;
}

int truncate_file(const File& file, uint64_t size) {
  const int fd = static_cast<int>(file.handle());
  if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return EINVAL;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return errno;
  return lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0 ? errno : 0;
}

int file_size(const File& file, uint64_t* size) {
  struct stat info;
  if (fstat(static_cast<int>(file.handle()), &info) != 0) return errno;
  *size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int read_bytes(const File& file, void* buffer, size_t count, size_t* got) {
  *got = 0;
  while (*got < count) {
    const ssize_t part =
        ::read(static_cast<int>(file.handle()), static_cast<char*>(buffer) + *got, count - *got);
    if (part < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (part == 0) break;
    *got += static_cast<size_t>(part);
  }
  return 0;
}

int write_bytes(const File& file, const void* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(static_cast<int>(file.handle()),
                                static_cast<const char*>(data) + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;
    done += static_cast<size_t>(put);
  }
  return 0;
}

int write_at(const File& file, uint64_t offset, const void* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t put =
        ::pwrite(static_cast<int>(file.handle()), static_cast<const char*>(data) + done,
                 count - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;
    done += static_cast<size_t>(put);
  }
  return 0;
}

int rename_file(const std::string& from, const std::string& to) {
  return std::rename(native_path(from).c_str(), native_path(to).c_str()) == 0 ? 0 : errno;
}

int remove_file(const std::string& path) {
  return ::unlink(native_path(path).c_str()) == 0 ? 0 : errno;
}

std::optional<int64_t> local_to_calendar(const LocalTime& local) {
  prepare_time_zone();
  // Fields are carried here rather than by mktime, which clamps a second of 60 before it
  // picks the offset and, for a time the clock shows twice, answers by its previous call.
  const int64_t clock = clock_seconds(local);
  // Every offset is under 25 hours, so both moments that the clock reading can name lie
  // between these probes; a zone changes at most once between them when its changes are
  // more than two days apart, as in every zone of the time-zone database from 1950 to 2049.
  const std::optional<int32_t> before = utc_offset(clock - CHANGE_PROBE_SECONDS);
  const std::optional<int32_t> after = utc_offset(clock + CHANGE_PROBE_SECONDS);
  if (!before || !after) return std::nullopt;
  const int32_t low = *before < *after ? *before : *after;
  const int32_t high = *before < *after ? *after : *before;
  if (low == high) return clock - low;
  // The reading under the smaller offset is the later moment when the clock shows it twice,
  // and the offset before the change when the clock skips it. Only when that moment is not
  // the reading and the larger offset gives one does the larger offset apply.
  const std::optional<int32_t> at_low = utc_offset(clock - low);
  const std::optional<int32_t> at_high = utc_offset(clock - high);
  if (!at_low || !at_high) return std::nullopt;
  return *at_low == high && *at_high == high ? clock - high : clock - low;
}

std::optional<int32_t> utc_offset(int64_t calendar_time) {
  prepare_time_zone();
  const time_t t = static_cast<time_t>(calendar_time);
  if (static_cast<int64_t>(t) != calendar_time) return std::nullopt;
  std::tm fields{};
  if (localtime_r(&t, &fields) == nullptr) return std::nullopt;
  return static_cast<int32_t>(fields.tm_gmtoff);
}

std::optional<LocalTime> calendar_to_local(int64_t calendar_time) {
  prepare_time_zone();
  const time_t t = static_cast<time_t>(calendar_time);
  std::tm fields{};
  if (localtime_r(&t, &fields) == nullptr) return std::nullopt;
  // tm_year may reach INT_MAX; the year itself would then not fit an int.
  if (fields.tm_year > INT_MAX - 1900) return std::nullopt;
  LocalTime local;
  local.year = fields.tm_year + 1900;
  local.month = fields.tm_mon + 1;
  local.day = fields.tm_mday;
  local.hour = fields.tm_hour;
  local.minute = fields.tm_min;
  local.second = fields.tm_sec;
  return local;
}

void reload_time_zone() {
  time_zone_prepared.store(false, std::memory_order_release);
  prepare_time_zone();
}

int64_t current_time() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace datmend::platform
