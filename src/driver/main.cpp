// datmend: converts engine-monitor flight-data files to CSV files, or with "-r" writes them
// in the older format. All the work is in datmend_core.
#include "driver/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  datmend::platform::set_up_signals();
  datmend::RunState run;
  return datmend::run_to_end(run, argc, argv);
}
