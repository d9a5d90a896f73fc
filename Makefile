# The README's commands. Everything else is CMake's.
BUILD     ?= build
TSAN_BUILD = build-tsan
JOBS      ?= $(shell nproc)

.PHONY: all deps configure build run test test-tsan bench fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/mosavo-cli --help

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(TSAN_BUILD)
