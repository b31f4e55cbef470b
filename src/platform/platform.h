// The few services of the operating system that datmend uses, as plain functions.
// One implementation per system: platform_posix.cpp and platform_win32.cpp. Paths are
// passed exactly as the user typed them; on POSIX "\\" becomes "/" only here, when a
// path is handed to the system.
#ifndef DATMEND_PLATFORM_PLATFORM_H_
#define DATMEND_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datmend::platform {

// Every step that can fail returns the system's error number: 0 when it succeeded.

// The system's text for an error number ("No such file or directory", ...).
std::string error_text(int error_number);

// Lists the entries of `directory` whose names match `pattern` (see wildcard.h): "." and
// ".." first when they match, then the others on POSIX sorted by name_order_less (a name
// holding "\\" is left out there), on Windows in the order the system's listing gives.
// `directory` is the drive and directory pieces of the pattern as typed (empty: the current
// directory). Directories are reported like files. The no-such-file error, with `names`
// empty, when nothing matches or the directory cannot be searched (it does not exist, or
// holds a wildcard).
int find_matching_entries(const std::string& directory, const std::string& pattern,
                          std::vector<std::string>* names);

// True when `path` names an existing directory (following links).
bool is_directory(const std::string& path);

// An open file that is closed when it goes out of scope.
class File {
 public:
  File() = default;
  explicit File(intptr_t handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool is_open() const { return handle_ != -1; }
  intptr_t handle() const { return handle_; }
  // Closes the file; closing a closed file does nothing. Some systems report a failed
  // write only here.
  int close();

 private:
  intptr_t handle_ = -1;
};

// Opens an existing file for reading raw bytes, without locking other programs out.
// A directory fails with the "Permission denied" error.
int open_for_reading(const std::string& path, File* file);

// Creates a file, or empties an existing one, for writing raw bytes (no line-end
// translation), with ordinary read-write permissions. The file must be one that can be
// repositioned, as a file on disk or a device: a FIFO fails at once, never waiting for a
// reader ("No such device or address" without one, "Illegal seek" with one).
int create_for_writing(const std::string& path, File* file);

// Creates a new file for writing raw bytes under a temporary name, to be renamed into place
// by commit_temporary or removed by discard_temporary. A file of that name left by an
// earlier run is removed first (a symbolic link is removed, never its target), and the new
// file is created exclusively, never through a link. Until it is committed or discarded,
// the file is removed when the run is interrupted (set_up_signals). Fails with "Too many
// open files" when MAX_TEMPORARIES files exist under temporary names already.
int create_temporary(const std::string& path, File* file);

// Renames the closed temporary file `path` to `to` as rename_file does, or removes it. The
// file is no longer the interrupt's to remove, whether or not the step succeeds.
int commit_temporary(const std::string& path, const std::string& to);
int discard_temporary(const std::string& path);

// Cuts an open file back to its first `size` bytes; writing goes on at the new end.
int truncate_file(const File& file, uint64_t size);

// The size of an open file in bytes.
int file_size(const File& file, uint64_t* size);

// Reads up to `count` bytes, continuing over short reads until `count` bytes or the end
// of the file; *got is the number read.
int read_bytes(const File& file, void* buffer, size_t count, size_t* got);

// Writes all `count` bytes; an error when fewer could be written.
int write_bytes(const File& file, const void* data, size_t count);

// Writes all `count` bytes at `offset` bytes from the start, over what is there; the
// position where the next write_bytes appends stays where it was. An error when the file
// cannot be repositioned (a pipe, say) or fewer bytes could be written.
int write_at(const File& file, uint64_t offset, const void* data, size_t count);

// Gives the file `from` the name `to` in one step, replacing a file of that name: a reader
// finds either the old file or the new one, never a part of it.
int rename_file(const std::string& from, const std::string& to);

// Removes a file.
int remove_file(const std::string& path);

// Sets up the signals of the run; called once by main, on the thread that creates the
// temporary files.
// - A reader that closes standard output early (as "| head" does) must not end the run by a
//   signal part-way through a file: afterwards writes to it fail quietly, as on the home
//   platform.
// - A write beyond the file-size limit (ulimit -f) fails with "File too large", reported like
//   any other failed write, rather than ending the run by a signal without a word.
// - An interrupt (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl-C, Ctrl-Break or closing the
//   console) removes the files that exist under temporary names, then ends the process as
//   the interrupt would have. One that is ignored when the run starts (nohup) stays ignored.
void set_up_signals();

// The number of CPUs this process may run on: those of its affinity mask, and no more than
// a cgroup's CPU quota allows (rounded up). At least 1.
unsigned usable_cpu_count();

// A local date and time of day. Fields may be out of their ranges when handed to
// local_to_calendar: they carry over as in calendar arithmetic (month 0 is December of the
// year before, day 0 the last day of the month before, hour 24 the next day, ...).
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 = January
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The calendar time (seconds since 1970-01-01 00:00 UTC) of a local date and time in the
// local time zone. Every field is carried into the next larger unit first; the moment that
// names is then read by the zone's rules: a time that the clock shows twice (when it goes
// back) is the later of its two moments, and a time that the clock skips (when it goes
// forward) is read with the offset in force before the change. The answer depends on the
// fields and the zone alone. On POSIX systems the reading is exact for zones whose changes
// lie more than two days apart, as in every zone of the time-zone database from 1950 to
// 2049 (a week at the least); near two closer changes of a hand-written TZ value a time may
// get its other reading. Empty when the system cannot represent that moment.
std::optional<int64_t> local_to_calendar(const LocalTime& local);

// The local zone's offset from UTC, in seconds east, at a calendar time; empty when the
// system cannot convert that time.
std::optional<int32_t> utc_offset(int64_t calendar_time);

// The local date and time of a calendar time; empty when the system cannot convert it.
std::optional<LocalTime> calendar_to_local(int64_t calendar_time);

// Reads the time-zone setting again (after a change of TZ, in tests). The first conversion
// reads it by itself.
void reload_time_zone();

// The current calendar time.
int64_t current_time();

}  // namespace datmend::platform

#endif  // DATMEND_PLATFORM_PLATFORM_H_
