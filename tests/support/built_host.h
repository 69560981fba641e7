// The pieces of the host the tests are built for that the tests of the
// portable parts need: a terminal charset by its set's name, and the
// status of a break. Tests of the portable host and of base/ and listing/
// run on every host; these are the host folder's own.
#pragma once

#ifdef _WIN32
#include "host/windows/code_page_charset.h"
#include "host/windows/windows_host.h"
#else
#include "host/posix/iconv_charset.h"
#include "host/posix/posix_host.h"
#endif

namespace support {

#ifdef _WIN32
using HostCharset = host::windows::CodePageCharset;
inline constexpr int kHostBreakStatus = host::windows::kExitInterrupted;
#else
using HostCharset = host::IconvCharset;
inline constexpr int kHostBreakStatus = host::kExitInterrupted;
#endif

}  // namespace support
