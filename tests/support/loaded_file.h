// A FileState whose loaded file is given bytes, as load_data_file leaves it, without a file
// on disk. Header-only, so that the fuzz targets share it with the test suites.
#ifndef DATMEND_TESTS_SUPPORT_LOADED_FILE_H_
#define DATMEND_TESTS_SUPPORT_LOADED_FILE_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "header/file_state.h"

namespace datmend::testing {

// Makes `bytes` the loaded file of `state`, in storage of exactly bytes + stale (at least
// one byte), so that a read beyond the file is caught by the sanitizers. The `stale`
// bytes follow in the buffer as leftovers of an earlier, larger file. The header values
// are reset, as before every load of a run.
inline void load_bytes(FileState& state, std::span<const uint8_t> bytes,
                       std::span<const uint8_t> stale = {}, std::string path = "IN.DAT") {
  const size_t capacity = bytes.size() + stale.size();
  state.buffer.reset(new uint8_t[capacity == 0 ? 1 : capacity]);
  if (!bytes.empty()) std::memcpy(state.buffer.get(), bytes.data(), bytes.size());
  if (!stale.empty()) std::memcpy(state.buffer.get() + bytes.size(), stale.data(), stale.size());
  state.buffer_capacity = static_cast<uint32_t>(capacity);
  state.file_size = static_cast<uint32_t>(bytes.size());
  state.input_path = std::move(path);
  reset_file_state(state);
}

inline std::span<const uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The loaded file's bytes as text.
inline std::string file_text(const FileState& state) {
  return std::string(reinterpret_cast<const char*>(state.buffer.get()), state.file_size);
}

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_LOADED_FILE_H_
