// Which error code a failure of the system becomes, operation by operation.
// The device-error rules come first for every operation; each operation's
// own rows then decide.
#pragma once

#include "base/errors.h"
#include "base/system_ports.h"

namespace base {

// The device-error rules; 0 when the failure is not a device error.
ErrorCode device_code(Failure f);

// Reads, writes and closes.
ErrorCode transfer_code(Failure f);

// OpenFile in mode Read.
ErrorCode open_read_code(Failure f);

// OpenFile in mode Append: opening the existing file, and creating it.
ErrorCode open_append_code(Failure f);
ErrorCode create_code(Failure f);

// DeleteFile: the lookup and the deletion itself.
ErrorCode delete_code(Failure f);

// ChangeDirectory.
ErrorCode change_directory_code(Failure f);

}  // namespace base
