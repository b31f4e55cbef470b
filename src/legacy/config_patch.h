// The "$C" records of the copy in the older format: the firmware version lowered to the text
// that the older format carries ("299", or "139" on the twin), in place and without changing
// the record's length, and the record's checksum written anew.
#ifndef DATMEND_LEGACY_CONFIG_PATCH_H_
#define DATMEND_LEGACY_CONFIG_PATCH_H_

#include "header/file_state.h"

namespace datmend {

// Lowers the version at every site the header reader noted (state.version_sites).
void lower_config_versions(FileState& state);

}  // namespace datmend

#endif  // DATMEND_LEGACY_CONFIG_PATCH_H_
