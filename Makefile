# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands. Each installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Extra CMake arguments, e.g. CMAKE_EXTRA=-DKESMOR_WERROR=ON (CI).
# Each build kind is a configure preset of CMakePresets.json (cmake --list-presets),
# made in the folder named after BUILD.
CMAKE_EXTRA ?=
# The build tools' progress is shown as one line (tools/progress.sh), without
# make's notes on the folders it enters.
MAKEFLAGS += --no-print-directory

.PHONY: run game test sanitize tsan fuzz bench bench-build perf-report package deps deps-run deps-test \
	deps-package build clean

# Each purpose installs only what it needs (tools/install-deps.sh); deps installs everything.
deps:
	@tools/install-deps.sh all
deps-run:
	@tools/install-deps.sh run
deps-test:
	@tools/install-deps.sh test
deps-package:
	@tools/install-deps.sh package

# The game alone, without the tests and benchmarks, as make run starts it.
game: deps-run
	@cmake --preset game -B $(BUILD) $(CMAKE_EXTRA) >/dev/null
	@tools/progress.sh "Building the game" cmake --build $(BUILD) -j $(JOBS) --target kesmor
build: game

run: game
	@$(BUILD)/bin/kesmor

test: deps-test
	@tools/run-tests.sh $(BUILD) $(CMAKE_EXTRA)

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite.
sanitize: deps-test
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		KESMOR_PRESET=asan tools/run-tests.sh $(BUILD)-asan $(CMAKE_EXTRA)

# libFuzzer targets (clang, AddressSanitizer) run about a minute each.
fuzz: deps-test
	@cmake --preset fuzz -B $(BUILD)-fuzz $(CMAKE_EXTRA) >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target kesmor_fuzz_run

# ThreadSanitizer over the tests where threads meet: the model lock, the
# display link, alerts from other threads, the window under load, the sound's
# threads and the gamepads. Each is labelled tsan where it is declared
# (kesmor_add_test's TSAN); kesmor_tsan_tests builds their programs.
tsan: deps-test
	@TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp halt_on_error=1" \
		KESMOR_PRESET=tsan KESMOR_BUILD_TARGETS=kesmor_tsan_tests KESMOR_CTEST_ARGS="-L tsan" \
		tools/run-tests.sh $(BUILD)-tsan $(CMAKE_EXTRA)

bench-build: deps-test
	@cmake --preset release -B $(BUILD)-release >/dev/null
	@tools/progress.sh "Building the benchmarks" cmake --build $(BUILD)-release -j $(JOBS)

# This machine's performance table and one line per goal (Bench/performance-report.sh, about 5 minutes).
perf-report: bench-build
	@Bench/performance-report.sh $(BUILD)-release

# The other areas' benchmarks, then the performance table.
bench: bench-build
	@for b in $(BUILD)-release/bench/bench_*; do case $$b in */bench_render) ;; *) echo "== $$b"; \
		KESMOR_RESOURCE_DIR=$(CURDIR)/$(BUILD)-release/bin/Resources $$b;; esac; done
	@Bench/performance-report.sh $(BUILD)-release

# The Debian package, as a distribution builds it: the source package
# (build-pkg/kesmor_VERSION.dsc) from the tracked files, then the binary
# package (build-pkg/kesmor_VERSION_ARCH.deb) by dpkg-buildpackage from it
# (tools/build-package.sh; tools/check-package.sh checks it).
PKG_BUILD ?= build-pkg
package: deps-package
	@tools/build-package.sh $(PKG_BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-release $(BUILD)-fuzz $(PKG_BUILD) $(PKG_BUILD)-again
