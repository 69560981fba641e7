# The two commands of the README: `make run` and `make test`.
# Both install what is missing first (scripts/setup.sh), then configure and build.

JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all setup build build-asan test run install uninstall fuzz bench clean \
        setup-arm64 arm64 test-arm64 deb test-deb setup-windows windows-deps windows test-windows

all: build

setup:
	@sh scripts/setup.sh

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build build -j $(JOBS)

# The same sources built by clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer: the code stays clean under both compilers.
build-asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DROTULIX_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-asan -j $(JOBS)

# Every test, first in the sanitizer build (clang), then in the ordinary
# build (the system compiler, gcc); the last line printed is CTest's summary
# of the ordinary build.
test: build build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

# Rotulix clears the screen before it asks, so the hint is said again after
# the run, with where the listing went.
run: build
	@echo "Rotulix asks for the archive directory: type build/demo and press Enter."
	@./build/rotulix; status=$$?; \
	  echo "The demo's listing: build/demo/listabbs.txt (iconv -f CP437 build/demo/listabbs.txt shows it)."; \
	  exit $$status

install: build
	cmake --install build --prefix $(PREFIX)

uninstall:
	cmake -DPREFIX=$(PREFIX) -P cmake/uninstall.cmake

# libFuzzer targets under clang with ASan and UBSan; FUZZ_SECONDS per target,
# FUZZ_JOBS targets at once (and build jobs). Only this target needs clang
# and its runtimes.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= $(JOBS)
fuzz:
	@sh scripts/setup.sh scripts/packages.txt scripts/packages-fuzz.txt
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) sh scripts/fuzz.sh

# Benchmarks, run by hand, never part of make test: see bench/README.md
# (BENCH_ARGS="--quick", "--pin 0,1" ...).
bench: build
	sh bench/run.sh $(BENCH_ARGS)

# A cross build for arm64 (a Raspberry Pi on a 64-bit system) into build/arm64,
# and its tests under qemu-user. Only these targets and the packages' need
# the arm64 architecture in dpkg and the packages of scripts/packages-arm64.txt.
setup-arm64:
	@sh scripts/setup.sh scripts/packages.txt scripts/packages-arm64.txt

arm64: setup-arm64
	cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build build/arm64 -j $(JOBS)

test-arm64: arm64
	sh scripts/test-arm64.sh build/arm64 $(JOBS)

# The Debian packages rotulix_VERSION_amd64.deb and rotulix_VERSION_arm64.deb
# in build/deb (debian/, debhelper), with lintian's report beside them; and
# the check of both against the source build's listing of the demo area.
deb: setup-arm64
	@sh scripts/setup.sh scripts/packages-deb.txt
	sh scripts/deb.sh $(JOBS)

test-deb: deb build
	sh tests/packages/deb_test.sh build/deb build

# Rotulix for Windows, cross-built with mingw-w64 into build/windows/, its
# tests run under Wine. The libraries come from Debian's source packages,
# built once into build/windows-deps/ and kept (scripts/windows/deps.sh).
WINDOWS_BUILD = $(CURDIR)/build/windows
WINDOWS_DEPS  = $(CURDIR)/build/windows-deps

setup-windows:
	@sh scripts/setup.sh scripts/packages-windows.txt

windows-deps: setup-windows
	JOBS=$(JOBS) WINE_PREFIX=$(WINDOWS_BUILD)/wine sh scripts/windows/deps.sh $(WINDOWS_DEPS)

windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -DROTULIX_HOST=windows -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/x86_64-w64-mingw32.cmake \
	  -DROTULIX_WINE_PREFIX=$(WINDOWS_BUILD)/wine -DROTULIX_WINDOWS_DEPS=$(WINDOWS_DEPS)/prefix >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The console test is a Linux program (the libvterm harness) that starts
# rotulix.exe with wine on a pseudo-terminal: a Linux build of its own,
# build/windows-console, makes only it, so that build/ and make test never
# need Wine.
WINDOWS_CONSOLE_BUILD = $(CURDIR)/build/windows-console

test-windows: setup windows
	sh scripts/windows/wine-prefix.sh $(WINDOWS_BUILD)/wine
	cmake -S . -B $(WINDOWS_CONSOLE_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DROTULIX_WINDOWS_BUILD=$(WINDOWS_BUILD) >/dev/null
	cmake --build $(WINDOWS_CONSOLE_BUILD) -j $(JOBS) --target windows_console_tests
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(WINDOWS_CONSOLE_BUILD) && ctest --output-on-failure -j $(JOBS) -R '^WineConsole\.'

clean:
	rm -rf build build-asan build-fuzz
