// The program's version, stated once by the build (the project's version
// in CMakeLists.txt) and shown by --version and the closing screen.
#pragma once

namespace base {

inline constexpr char kVersion[] = ROTULIX_VERSION;

}  // namespace base
