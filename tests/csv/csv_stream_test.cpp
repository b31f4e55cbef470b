/*
 * Checks the CSV stream's appends and overwrites against a string that mirrors every byte it
 * should hold. The cases cover overwrites that land in the buffer, in bytes already written out,
 * across the buffer's edge, at the end and past it, as well as appends longer than the buffer. A
 * discarding stream counts bytes but leaves no file. The fixture links writer, sink and stream
 * before opening, then records each append in `expected`.
 */
#include "csv/csv_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

// The stream over a fresh file, with `before` bytes appended already; its operations are
// carried out at once.
struct StreamFixture {
  testing::TempDir dir;
  FileWriter writer;
  OpSink sink;
  CsvStream stream;
  std::string expected;

  void open(size_t before) {
    sink.writer = &writer;
    stream.sink = &sink;
    // The last argument is false here; the discarding test passes true and expects no file.
    stream_open(stream, dir.file("out.csv"), false);
    append(before);
  }
  void append(size_t count) {
    std::string bytes;
    // Each byte is a letter chosen by its absolute offset, so a misplaced byte shows up. For
    // example, offset 27 gives 'b'.
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>('a' + (expected.size() + i) % 26);
    stream_append(stream, bytes);
    expected += bytes;
  }
  void overwrite(uint64_t position, const std::string& bytes) {
    stream_overwrite(stream, position, bytes);
    // The overwrite is mirrored only when it fits wholly inside what was written. Testing
    // `position <= size` first keeps the subtraction from wrapping. With 500 bytes at 495, 10 > 5,
    // so `expected` stays as it was.
    if (position <= expected.size() && bytes.size() <= expected.size() - position) {
      expected.replace(position, bytes.size(), bytes);
    }
  }
  std::string close() {
    stream_close(stream);
    EXPECT_FALSE(stream.active);
    // After closing, the writer's entry for the stream's file must be shut as well.
    EXPECT_FALSE(writer.files[stream.file].is_open());
    return dir.read("out.csv");
  }
};

TEST(CsvStream, OverwriteInTheBufferOrInTheFile) {
  struct Case {
    const char* label;
    size_t before;      // bytes appended first
    uint64_t position;  // where the overwrite goes
    size_t after;       // bytes appended after it
  };
  const Case cases[] = {
      {"still buffered", 1000, 100, 1000},
      {"written out already", 3 * CSV_BUFFER_BYTES + 5, 100, 1000},
      {"across the edge of the buffer", CSV_BUFFER_BYTES + 100, CSV_BUFFER_BYTES - 3, 10},
      {"at the very end", 500, 490, 0},
      {"past the end: ignored", 500, 495, 0},
      {"beyond the end: ignored", 500, 600, 0},
  };
  for (const Case& c : cases) {
    StreamFixture f;
    f.open(c.before);
    EXPECT_EQ(stream_position(f.stream), c.before) << c.label;
    f.overwrite(c.position, "0123456789");
    // Appending goes on at the end, wherever the overwrite went.
    f.append(c.after);
    // The position counts appended bytes only, so the overwrite does not move it.
    EXPECT_EQ(stream_position(f.stream), c.before + c.after) << c.label;
    EXPECT_EQ(f.close(), f.expected) << c.label;
  }
}

TEST(CsvStream, AppendLongerThanTheBuffer) {
  StreamFixture f;
  f.open(10);
  f.append(2 * CSV_BUFFER_BYTES + 7);
  f.append(CSV_BUFFER_BYTES);
  EXPECT_EQ(f.close(), f.expected);
}

TEST(CsvStream, DiscardingCountsButWritesNothing) {
  testing::TempDir dir;
  CsvStream stream;
  stream_open(stream, dir.file("out.csv"), true);
  stream_append(stream, std::string(3 * CSV_BUFFER_BYTES, 'x'));
  stream_overwrite(stream, 10, "abc");
  stream_flush(stream);
  // The discarding stream still advances its position by every appended byte.
  EXPECT_EQ(stream_position(stream), 3 * CSV_BUFFER_BYTES);
  stream_close(stream);
  EXPECT_FALSE(stream.active);
  EXPECT_TRUE(dir.list().empty());
}

}  // namespace
}  // namespace datmend
