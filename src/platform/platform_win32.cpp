// The platform layer on Windows. Files go through the C runtime's descriptors, the
// directory search through FindFirstFileA/FindNextFileA, local time through the zone
// rules of zone_rules.h. Standard output stays the C runtime's text stream, so every "\n"
// written to it becomes CR LF.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/directory_listing.h"
#include "platform/platform.h"
#include "platform/temporary_list.h"
#include "platform/zone_rules.h"

// The program expands its own patterns: the runtime must hand every argument over as typed.
extern "C" {
int _dowildcard = 0;
}

namespace datmend::platform {
namespace {

int descriptor(const File& file) { return static_cast<int>(file.handle()); }

// _read and _write take at most an unsigned int per call.
constexpr size_t MAX_CHUNK = 1u << 30;

// The C runtime's calendar runs from 1970 to the end of the year 3000 (UTC); the
// conversions here keep to the same range.
constexpr int64_t LAST_CALENDAR_TIME = 32535215999;

// Local time is converted here by the zone's rules rather than by the C runtime: TZ is read
// in its POSIX form with its daylight-saving dates (the runtime of Wine ignores them), and
// without TZ the rules come from the system's zone setting, as the runtime would take them.
// Threads converting flights ask for local times at once: the first one loads the rules
// while the others wait.
std::atomic<bool> zone_loaded{false};
std::mutex zone_mutex;
ZoneRules zone;

ZoneDate change_date(const SYSTEMTIME& date) {
  ZoneDate result;
  result.month = date.wMonth;
  if (date.wYear == 0) {
    result.kind = ZoneDate::Kind::kMonthWeekDay;
    result.week = date.wDay;
    result.weekday = date.wDayOfWeek;
  } else {
    result.kind = ZoneDate::Kind::kFixed;
    result.day = date.wDay;
  }
  result.time = date.wHour * 3600 + date.wMinute * 60 + date.wSecond;
  return result;
}

ZoneRules system_zone() {
  ZoneRules rules;
  TIME_ZONE_INFORMATION info;
  const DWORD kind = GetTimeZoneInformation(&info);
  if (kind == TIME_ZONE_ID_INVALID) return rules;
  rules.std_offset = static_cast<int32_t>(-(info.Bias + info.StandardBias) * 60);
  rules.dst_offset = static_cast<int32_t>(-(info.Bias + info.DaylightBias) * 60);
  rules.has_dst = kind != TIME_ZONE_ID_UNKNOWN && info.DaylightDate.wMonth != 0 &&
                  info.StandardDate.wMonth != 0;
  if (!rules.has_dst) rules.dst_offset = rules.std_offset;
  // Windows gives the start on the standard clock and the end on the daylight clock, as
  // the rules here read them.
  rules.dst_start = change_date(info.DaylightDate);
  rules.dst_end = change_date(info.StandardDate);
  return rules;
}

const ZoneRules& local_zone() {
  if (zone_loaded.load(std::memory_order_acquire)) return zone;
  std::lock_guard lock(zone_mutex);
  if (!zone_loaded.load(std::memory_order_relaxed)) {
    const char* tz = std::getenv("TZ");
    std::optional<ZoneRules> rules;
    if (tz != nullptr && tz[0] != '\0') rules = parse_posix_tz(tz);
    zone = rules ? *rules : system_zone();
    zone_loaded.store(true, std::memory_order_release);
  }
  return zone;
}

// The C runtime's error number for a system error code.
int error_number(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

void remove_path(const char* path) { DeleteFileA(path); }

void wait_a_little() { Sleep(1); }

// Runs on a thread of its own. Returning FALSE hands the event on to the system's own
// handler, which ends the process as it would have without this one.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    remove_listed_temporaries(remove_path, wait_a_little);
  }
  return FALSE;
}

// An interrupt came while the file was being listed or created: the run is ending.
[[noreturn]] void wait_for_the_end() {
  for (;;) Sleep(INFINITE);
}

}  // namespace

void set_up_signals() { SetConsoleCtrlHandler(on_console_event, TRUE); }

unsigned usable_cpu_count() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

int File::close() {
  if (handle_ == -1) return 0;
  const int result = _close(static_cast<int>(handle_));
  handle_ = -1;
  return result != 0 ? errno : 0;
}

bool list_directory(const std::string& directory, std::vector<std::string>* names) {
  // The system's own matching also goes through the generated short names ("*.dat" finds
  // "x.datx"), so the whole directory is listed and every name is matched by the caller.
  const std::string search = directory + "*";
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA(search.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    names->emplace_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return true;
}

bool is_directory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int open_for_reading(const std::string& path, File* file) {
  // _open shares the file with other programs for reading and writing.
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return errno;
  File opened(fd);
  struct _stat64 info;
  if (_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR) return EACCES;
  *file = std::move(opened);
  return 0;
}

int create_for_writing(const std::string& path, File* file) {
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno;
  *file = File(fd);
  return 0;
}

int create_temporary(const std::string& path, File* file) {
  size_t entry = 0;
  switch (list_temporary(path, &entry)) {
    case Listing::kListed:
      break;
    case Listing::kFull:
      return path.size() >= MAX_TEMPORARY_PATH ? ENAMETOOLONG : EMFILE;
    case Listing::kInterrupted:
      wait_for_the_end();
  }
  // A leftover of an earlier run, or a link planted under the name: deleting a link deletes
  // the link itself, and CREATE_NEW then refuses anything that appears under the name
  // meanwhile. Sharing the file for deletion lets the console handler remove it while it
  // is open; it goes when its last handle is closed.
  DeleteFileA(path.c_str());
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = error_number(GetLastError());
    unlist_temporary(entry);
    return error;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    const int error = errno;
    CloseHandle(handle);
    DeleteFileA(path.c_str());
    unlist_temporary(entry);
    return error;
  }
  _setmode(fd, _O_BINARY);
  if (!confirm_temporary(entry)) {
    DeleteFileA(path.c_str());
    wait_for_the_end();
  }
  *file = File(fd);
  return 0;
}

int commit_temporary(const std::string& path, const std::string& to) {
  const int error = rename_file(path, to);
  if (size_t entry = 0; find_temporary(path, &entry)) unlist_temporary(entry);
  return error;
}

int discard_temporary(const std::string& path) {
  const int error = remove_file(path);
  if (size_t entry = 0; find_temporary(path, &entry)) unlist_temporary(entry);
  return error;
}

int truncate_file(const File& file, uint64_t size) {
  if (size > static_cast<uint64_t>(LLONG_MAX)) return EINVAL;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor(file)));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // Writing goes on from the handle's position, which is left at the new end.
  if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    return error_number(GetLastError());
  }
  return 0;
}

int file_size(const File& file, uint64_t* size) {
  struct _stat64 info;
  if (_fstat64(descriptor(file), &info) != 0) return errno;
  *size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int read_bytes(const File& file, void* buffer, size_t count, size_t* got) {
  *got = 0;
  while (*got < count) {
    const size_t chunk = count - *got < MAX_CHUNK ? count - *got : MAX_CHUNK;
    const int part =
        _read(descriptor(file), static_cast<char*>(buffer) + *got, static_cast<unsigned>(chunk));
    if (part < 0) return errno;
    if (part == 0) break;
    *got += static_cast<size_t>(part);
  }
  return 0;
}

int write_bytes(const File& file, const void* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const size_t chunk = count - done < MAX_CHUNK ? count - done : MAX_CHUNK;
    const int put = _write(descriptor(file), static_cast<const char*>(data) + done,
                           static_cast<unsigned>(chunk));
    if (put < 0) return errno;
    // A full disk shows as a short write without an error number.
    if (put == 0) return ENOSPC;
    done += static_cast<size_t>(put);
  }
  return 0;
}

int write_at(const File& file, uint64_t offset, const void* data, size_t count) {
  if (offset > static_cast<uint64_t>(LLONG_MAX)) return EINVAL;
  // The runtime has no positional write: go there, write and come back to where appending
  // goes on.
  const __int64 end = _telli64(descriptor(file));
  if (end < 0) return errno;
  if (_lseeki64(descriptor(file), static_cast<__int64>(offset), SEEK_SET) < 0) return errno;
  const int error = write_bytes(file, data, count);
  if (_lseeki64(descriptor(file), end, SEEK_SET) < 0 && error == 0) return errno;
  return error;
}

int rename_file(const std::string& from, const std::string& to) {
  // The C runtime's rename refuses an existing target; the system call replaces it.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  return error_number(GetLastError());
}

int remove_file(const std::string& path) { return _unlink(path.c_str()) == 0 ? 0 : errno; }

std::optional<int64_t> local_to_calendar(const LocalTime& local) {
  const int64_t result = zone_local_to_utc(local_zone(), local);
  if (result < 0 || result > LAST_CALENDAR_TIME) return std::nullopt;
  return result;
}

std::optional<LocalTime> calendar_to_local(int64_t calendar_time) {
  if (calendar_time < 0 || calendar_time > LAST_CALENDAR_TIME) return std::nullopt;
  return zone_utc_to_local(local_zone(), calendar_time);
}

std::optional<int32_t> utc_offset(int64_t calendar_time) {
  if (calendar_time < 0 || calendar_time > LAST_CALENDAR_TIME) return std::nullopt;
  return zone_utc_offset(local_zone(), calendar_time);
}

void reload_time_zone() { zone_loaded.store(false, std::memory_order_release); }

int64_t current_time() { return static_cast<int64_t>(_time64(nullptr)); }

}  // namespace datmend::platform
