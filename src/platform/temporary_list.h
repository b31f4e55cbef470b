// The temporary files of the run that exist under their temporary names, kept where a
// signal handler (or Windows' console handler thread) can read them without locks or
// allocation: a fixed array of entries, each a path and an atomic state.
//
// The thread that creates temporary files lists a path before it creates the file and
// unlists it after renaming or removing it, so that an interrupt at any point between
// finds every file that may exist. The handler claims every entry for good: a claimed entry
// is never written again, so the handler reads its path while no one changes it, and the
// writer, finding its entry claimed, knows that the run is ending.
#ifndef DATMEND_PLATFORM_TEMPORARY_LIST_H_
#define DATMEND_PLATFORM_TEMPORARY_LIST_H_

#include <cstddef>
#include <string_view>

namespace datmend::platform {

// The writer keeps two temporary files at most (a flight's page and the file's page).
inline constexpr size_t MAX_TEMPORARIES = 8;
inline constexpr size_t MAX_TEMPORARY_PATH = 4096;

enum class Listing {
  kListed,
  kFull,         // every entry is taken, or the path is too long
  kInterrupted,  // the handler has claimed the list: the file must not be created
};

// Lists `path` (a native path, as handed to the system) before its file is created; *entry
// is its entry.
Listing list_temporary(std::string_view path, size_t* entry);

// The file of the entry has been created: true, unless the handler claimed the entry
// meanwhile, when the caller removes the file itself and lets the run end.
bool confirm_temporary(size_t entry);

// The entry's file was not created, or has been renamed or removed.
void unlist_temporary(size_t entry);

// The entry listed for `path`, if any: false when none is.
bool find_temporary(std::string_view path, size_t* entry);

// For the handler: claims every entry and calls `remove` with the path of each whose file
// may exist. An entry whose file is being created counts as existing when `wait_a_little`
// is null (the handler interrupted the writer's own thread, which never goes on); otherwise
// (a handler on a thread of its own) the creation is given up to a second to end, through
// calls of `wait_a_little`. Async-signal-safe when the two functions are.
void remove_listed_temporaries(void (*remove)(const char* path), void (*wait_a_little)());

}  // namespace datmend::platform

#endif  // DATMEND_PLATFORM_TEMPORARY_LIST_H_
