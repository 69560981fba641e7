# The two commands of the README: `make run` and `make test`.
# Both install what is missing first (scripts/setup.sh), then configure and build.

JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all setup build build-asan test run install uninstall fuzz bench clean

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

# libFuzzer targets under clang with ASan and UBSan; FUZZ_SECONDS per target.
# Only this target needs clang and its runtimes.
FUZZ_SECONDS ?= 600
fuzz:
	@sh scripts/setup.sh scripts/packages.txt scripts/packages-fuzz.txt
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh scripts/fuzz.sh

# Benchmarks, run by hand, never part of make test: see bench/README.md.
bench: build
	sh bench/run.sh

clean:
	rm -rf build build-asan
