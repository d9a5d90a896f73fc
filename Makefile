# The README's commands. Everything else is CMake's.
BUILD     ?= build
TSAN_BUILD = build-tsan
FUZZ_BUILD = fuzz-build
FUZZ_SECONDS ?= 60
JOBS      ?= $(shell nproc)

.PHONY: all deps configure build run test test-tsan package test-package bench fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program finds its icon in the folder it is started from. It always ends with status 1.
run: build
	cd $(BUILD)/bin && { ./mosavo; status=$$?; [ $$status -eq 1 ] || exit $$status; }

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The window tests again under ThreadSanitizer: the progress window and its worker threads must
# give no report. Libraries that synchronise in ways it cannot see are listed in tests/tsan.supp.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOSAVO_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target mosavo_ui_tests
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 exitcode=66 report_mutex_bugs=0" \
	  xvfb-run -a -s "-screen 0 1280x1024x24" $(TSAN_BUILD)/bin/mosavo_ui_tests

# The Debian package of what `cmake --install` installs: $(BUILD)/mosavo_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# Installs the package on this machine with apt-get, checks it as installed and with lintian, and
# removes it again. Needs root; skips without.
test-package: package
	tests/packaging/package_test.sh $(BUILD)

bench: build
	@scripts/install-deps bench
	bench/run $(BUILD)

# Fuzzes the settings file reader for FUZZ_SECONDS, starting from files that the writer makes.
# Inputs that crash or hang it land in $(FUZZ_BUILD)/ as crash-*, timeout-* or oom-*.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DMOSAVO_FUZZ=ON -DMOSAVO_BUILD_GUI=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target settings_fuzz settings_fuzz_seeds
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/bin/settings_fuzz_seeds $(FUZZ_BUILD)/seeds
	$(FUZZ_BUILD)/bin/settings_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	  -dict=tests/fuzz/settings.dict -artifact_prefix=$(FUZZ_BUILD)/ \
	  $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
