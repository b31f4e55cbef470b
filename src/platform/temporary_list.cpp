#include "platform/temporary_list.h"

#include <atomic>
#include <cstring>

namespace datmend::platform {
namespace {

enum State : int {
  kEmpty,
  kCreating,  // listed; the file may or may not exist yet
  kExisting,
  kClaimed,  // the handler's for good
};

struct Entry {
  std::atomic<int> state{kEmpty};
  char path[MAX_TEMPORARY_PATH];  // written only while kEmpty, zero-terminated
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free states");

Entry entries[MAX_TEMPORARIES];

// How many times a handler on a thread of its own waits for a creation to end.
constexpr int CREATION_WAITS = 1000;

}  // namespace

Listing list_temporary(std::string_view path, size_t* entry) {
  if (path.size() >= MAX_TEMPORARY_PATH) return Listing::kFull;
  for (size_t i = 0; i < MAX_TEMPORARIES; ++i) {
    Entry& e = entries[i];
    const int state = e.state.load();
    if (state == kClaimed) return Listing::kInterrupted;
    if (state != kEmpty) continue;
    std::memcpy(e.path, path.data(), path.size());
    e.path[path.size()] = '\0';
    int expected = kEmpty;
    if (!e.state.compare_exchange_strong(expected, kCreating)) return Listing::kInterrupted;
    *entry = i;
    return Listing::kListed;
  }
  return Listing::kFull;
}

bool confirm_temporary(size_t entry) {
  int expected = kCreating;
  return entries[entry].state.compare_exchange_strong(expected, kExisting);
}

void unlist_temporary(size_t entry) {
  int expected = entries[entry].state.load();
  // A claimed entry stays claimed: the handler may be reading its path.
  while (expected != kClaimed && !entries[entry].state.compare_exchange_weak(expected, kEmpty)) {
  }
}

bool find_temporary(std::string_view path, size_t* entry) {
  for (size_t i = 0; i < MAX_TEMPORARIES; ++i) {
    const int state = entries[i].state.load();
    if ((state == kCreating || state == kExisting) && path == entries[i].path) {
      *entry = i;
      return true;
    }
  }
  return false;
}

void remove_listed_temporaries(void (*remove)(const char* path), void (*wait_a_little)()) {
  for (Entry& e : entries) {
    int waits = 0;
    int state = e.state.load();
    for (;;) {
      if (state == kClaimed) break;
      if (state == kCreating && wait_a_little != nullptr && waits < CREATION_WAITS) {
        wait_a_little();
        ++waits;
        state = e.state.load();
        continue;
      }
      if (e.state.compare_exchange_strong(state, kClaimed)) {
        if (state != kEmpty) remove(e.path);
        break;
      }
    }
  }
}

}  // namespace datmend::platform
