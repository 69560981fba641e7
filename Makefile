# The two commands of the README: `make run` and `make test`.
# Both install what is missing first (scripts/setup.sh), then configure and build.

JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all setup build build-asan test run install fuzz bench clean

all: build

setup:
	@sh scripts/setup.sh

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build build -j $(JOBS)

# The same sources built with AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DROTULIX_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

# Every test, first in the sanitizer build, then in the ordinary build; the
# last line printed is CTest's summary of the ordinary build.
test: build build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

run: build
	@echo "At the prompt, type the demo directory: $(CURDIR)/build/demo"
	./build/rotulix

install: build
	cmake --install build --prefix $(PREFIX)

# libFuzzer targets under clang with ASan and UBSan; FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 600
fuzz: setup
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh scripts/fuzz.sh

# Benchmarks, run by hand, never part of make test: see bench/README.md.
bench: build
	sh bench/run.sh

clean:
	rm -rf build build-asan
