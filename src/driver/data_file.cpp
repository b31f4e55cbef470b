#include "driver/data_file.h"

#include <cerrno>
#include <cstdint>
#include <new>

#include "base/fatal_error.h"
#include "platform/platform.h"

namespace datmend {
namespace {

// Sizes are held in 32 bits and printed as a signed number.
constexpr uint64_t TOO_LARGE_BYTES = uint64_t{1} << 31;

}  // namespace

void load_data_file(FileState& state, const std::string& path) {
  state.input_path = path;
  state.file_size = 0;
  platform::File file;
  if (const int error = platform::open_for_reading(path, &file); error != 0) {
    input_error("Unable to open file %s\n%s", path.c_str(), platform::error_text(error).c_str());
  }
  uint64_t size = 0;
  if (platform::file_size(file, &size) != 0) {
    input_error("Unable to get file size %s", path.c_str());
  }
  if (size >= TOO_LARGE_BYTES) input_error("File too large %s", path.c_str());
  if (state.buffer_capacity < size) {
    // The old contents are not needed: release them first, so that the run never holds
    // two buffers at once.
    state.buffer.reset();
    state.buffer_capacity = 0;
    state.buffer.reset(new (std::nothrow) uint8_t[size]);
    if (!state.buffer) {
      fatal_error("Memory allocation failed (%d bytes)", static_cast<int>(size));
    }
    state.buffer_capacity = static_cast<uint32_t>(size);
  }
  size_t got = 0;
  const int error = platform::read_bytes(file, state.buffer.get(), size, &got);
  // An empty file is no error of the read itself. The home platform's message then
  // carries the last error recorded before, which its directory search leaves at "No
  // such file or directory" before every load.
  if (error != 0 || got == 0) {
    input_error("Error reading file %s\n%s", path.c_str(),
                platform::error_text(error != 0 ? error : ENOENT).c_str());
  }
  state.file_size = static_cast<uint32_t>(got);
}

}  // namespace datmend
