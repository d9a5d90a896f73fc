# The README's commands. Everything else is CMake's.
BUILD     ?= build
TSAN_BUILD = build-tsan
# One clang build for the address and undefined-behaviour checks and the fuzzers.
SAN_BUILD  = build-sanitize
FUZZ_SECONDS ?= 60
FUZZ_SHORT_SECONDS ?= 20
FUZZERS    = settings_fuzz text_template_fuzz units_fuzz tile_entry_fuzz
FUZZ_TARGETS ?= $(FUZZERS)
JOBS      ?= $(shell nproc)

.PHONY: all deps configure build run test pot update-po test-tsan test-sanitize check-format format package test-package bench fuzz clean

all: build

deps:
	@scripts/install-deps

# CI builds with warnings as errors; a build of your own only shows them.
WERROR    = $(if $(CI),ON,OFF)

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOSAVO_WERROR=$(WERROR)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The translations' template from the marked texts of src/ (po/mosavo.pot), then every po/*.po
# brought up to it; the translators fill in what is new or fuzzy.
pot: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target mosavo-pot

update-po: pot
	for po in po/*.po; do msgmerge --quiet --update --backup=none "$$po" po/mosavo.pot; done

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

$(SAN_BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DMOSAVO_SANITIZE=address,undefined -DMOSAVO_FUZZ=ON -DMOSAVO_BUILD_GUI=OFF

sanitize-build: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS) --target mosavo_tests mosavo-cli settings_fuzz_seeds tile_entry_fuzz_seeds \
	  $(FUZZERS)

# The engine, settings and command-line tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzzer for FUZZ_SHORT_SECONDS from its seeds, with a fixed
# random seed so that a failure here comes back on the next run. Any report fails the target. Leaks that the libraries keep on purpose are listed in tests/lsan.supp.
test-sanitize: sanitize-build
	ASAN_OPTIONS=$(ASAN_OPTIONS) LSAN_OPTIONS=$(LSAN_OPTIONS) UBSAN_OPTIONS=$(UBSAN_OPTIONS) \
	  $(SAN_BUILD)/bin/mosavo_tests --gtest_brief=1
	FUZZ_SEED=1 tests/fuzz/run-fuzzers $(SAN_BUILD) $(FUZZ_SHORT_SECONDS) $(FUZZERS)

ASAN_OPTIONS  = detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
LSAN_OPTIONS  = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1

# Fuzzes each of FUZZ_TARGETS (all fuzzers unless named) for FUZZ_SECONDS with a fresh random seed.
# Inputs that crash or hang it land in $(SAN_BUILD)/fuzz/ as crash-*, timeout-* or oom-*.
fuzz: sanitize-build
	tests/fuzz/run-fuzzers $(SAN_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Every C++ source as .clang-format lays it out: check-format fails on any difference, format
# rewrites the files that differ.
SOURCES = $(shell git ls-files '*.cpp' '*.h')
check-format: deps
	@clang-format --dry-run --Werror $(SOURCES)

format: deps
	@clang-format -i $(SOURCES)

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(SAN_BUILD)
