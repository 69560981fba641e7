# Cross build for 64-bit ARM (a Raspberry Pi 3, 4 or 5 on a 64-bit system)
# with Debian's cross compiler, against the arm64 libraries installed beside
# the host's through multiarch (scripts/packages-arm64.txt). Programs of the
# build that run while building or testing (the demo's RAR writer, the test
# binaries) run under qemu-user.
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# The arm64 libraries live under /usr/lib/aarch64-linux-gnu, which the cross
# compiler searches by itself; CMake looks there, never in the host's
# /usr/lib/x86_64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# pkg-config for the arm64 .pc files only.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

find_program(ROTULIX_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ROTULIX_QEMU_AARCH64})
