#include "driver/run.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "convert/convert_flights.h"
#include "driver/data_file.h"
#include "driver/file_list.h"
#include "driver/switches.h"
#include "header/header_reader.h"
#include "legacy/legacy_rewrite.h"
#include "platform/platform.h"

namespace datmend {
namespace {

void print_usage() { std::fputs(USAGE_TEXT, stdout); }

void convert_path(RunState& run, const std::string& path) {
  load_data_file(run.file, path);
  parse_header_records(run.file);
  if (run.options.rewrite) {
    rewrite_legacy_file(run.file, run.options);
  } else {
    convert_flights(run.conversion, run.file, run.options);
  }
}

void process_path(RunState& run, const std::string& path) {
  reset_file_state(run.file);
  std::fwrite(path.data(), 1, path.size(), stdout);
  std::fputc('\n', stdout);
  const std::string& folder = run.options.output_folder;
  if (!folder.empty() && !platform::is_directory(folder)) {
    fatal_error("Unable to find folder %s", folder.c_str());
  }
  ++run.files;
  try {
    convert_path(run, path);
  } catch (const FatalError& error) {
    // "-k" confines an error of the input to its file; the files completed before it stay.
    if (!run.options.keep_going || !error.about_input) throw;
    std::fwrite(error.message.data(), 1, error.message.size(), stdout);
    if (!error.message.ends_with('\n')) std::fputc('\n', stdout);
    finish_after_error(run.conversion);
    ++run.failed_files;
  }
}

// The last argument is done: the outputs of the whole run, and the count of failed files.
int end_run(RunState& run) {
  end_run(run.conversion);
  if (run.failed_files == 0) return 0;
  std::printf("%d of %d files failed\n", run.failed_files, run.files);
  return 1;
}

// Prints the message exactly as formatted, then finishes the outputs in progress; the
// histories show the flights completed before the error, as far as they can be written.
int end_with_error(RunState& run, std::string_view message) noexcept {
  std::fwrite(message.data(), 1, message.size(), stdout);
  finish_after_error(run.conversion);
  try {
    end_run(run.conversion);
  } catch (...) {
  }
  std::fflush(stdout);
  return 1;
}

}  // namespace

int run_command_line(RunState& run, int argc, const char* const* argv) {
  if (argc < 2) {
    print_usage();
    return 0;
  }
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg = argv[i];
    if (is_switch(arg)) {
      const SwitchAction action = apply_switch(arg, run.options);
      if (action == SwitchAction::kShowUsage) print_usage();
      if (action == SwitchAction::kShowVersion) std::fputs(VERSION_TEXT, stdout);
      if (action != SwitchAction::kApplied) return end_run(run);
      continue;
    }
    // The whole list is made before its first path is used, so outputs written beside the
    // inputs meanwhile are not picked up by this pattern.
    const std::vector<std::string> paths = expand_file_list(std::string(arg));
    for (const std::string& path : paths) process_path(run, path);
  }
  return end_run(run);
}

int run_to_end(RunState& run, int argc, const char* const* argv) noexcept {
  try {
    const int status = run_command_line(run, argc, argv);
    std::fflush(stdout);
    return status;
  } catch (const FatalError& error) {
    return end_with_error(run, error.message);
  } catch (const std::bad_alloc&) {
    return end_with_error(run, "Memory allocation failed");
  } catch (const std::exception& error) {
    // No step of the program throws anything else on purpose; should the standard library
    // do so, the run still ends as after any other error.
    char message[256];
    std::snprintf(message, sizeof message, "Unexpected error: %s", error.what());
    return end_with_error(run, message);
  } catch (...) {
    return end_with_error(run, "Unexpected error");
  }
}

}  // namespace datmend
