/*
 * Finds the flight CSV files a conversion left in a directory, adding up their sizes and, on
 * request, their line ends, and clears outputs between runs. Extensions are compared on the last
 * four characters upper-cased, so letter case never matters. remove_outputs keeps only ".DAT" and
 * ".JPI" names; any other entry, directories included, goes.
 */
#include "output_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace datmend::bench {
namespace {

namespace fs = std::filesystem;

// Only ASCII letters change; a name under four characters gives empty text, which matches no
// extension, e.g. "f12.csv" gives ".CSV".
std::string upper_extension(const std::string& name) {
  if (name.size() < 4) return "";
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext;
}

// A flight's CSV file, "F" and its number; the flight log of "-l" is not one.
bool is_csv_name(const std::string& name) {
  // Matching ".CSV" means the name has at least four characters, so name[0] exists.
  return upper_extension(name) == ".CSV" && (name[0] == 'F' || name[0] == 'f');
}

bool is_input_name(const std::string& name) {
  const std::string ext = upper_extension(name);
  return ext == ".DAT" || ext == ".JPI";
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

uint64_t count_line_ends(const fs::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot read " + path.string());
  // Large enough to be mapped apart and given back on return: the runner stays small, and
  // a forked child's peak memory starts from the runner's size.
  std::vector<char> buffer(1 << 20);
  uint64_t lines = 0;
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
    // Only '\n' counts, so a last line without a line end adds nothing to the total.
    lines += static_cast<uint64_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
  }
  return lines;
}

}  // namespace

CsvFiles find_csv_files(const std::string& dir, bool count_lines) {
  CsvFiles found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (!is_csv_name(name)) continue;
    found.names.push_back(name);
    found.bytes += entry.file_size();
    if (count_lines) found.lines += count_line_ends(entry.path());
  }
  // Directory iteration order is unspecified; sorting makes the names, and the cp argument list
  // built from them, the same every run.
  std::sort(found.names.begin(), found.names.end());
  return found;
}

void remove_outputs(const std::string& dir) {
  // Paths are collected first and removed after the loop, so the directory is not changed while it
  // is being iterated.
  std::vector<fs::path> outputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (!is_input_name(entry.path().filename().string())) outputs.push_back(entry.path());
  }
  for (const fs::path& path : outputs) fs::remove_all(path);
}

void make_empty_dir(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void remove_dir(const std::string& dir) { fs::remove_all(dir); }

}  // namespace datmend::bench
