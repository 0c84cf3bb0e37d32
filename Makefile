# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands. Each installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Extra CMake arguments, e.g. CMAKE_EXTRA=-DKESMOR_WERROR=ON (CI).
CMAKE_EXTRA ?=

.PHONY: run test sanitize tsan fuzz bench bench-build perf-report package deps build clean

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_EXTRA) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/bin/kesmor

test: deps
	@tools/run-tests.sh $(BUILD) $(CMAKE_EXTRA)

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite.
sanitize: deps
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		tools/run-tests.sh $(BUILD)-asan -DKESMOR_SANITIZE=address,undefined -DKESMOR_BENCHMARKS=OFF $(CMAKE_EXTRA)

# libFuzzer targets (clang, AddressSanitizer) run about a minute each.
fuzz: deps
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DKESMOR_FUZZ=ON -DKESMOR_SANITIZE=address,undefined -DKESMOR_BENCHMARKS=OFF \
		-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link $(CMAKE_EXTRA) >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target kesmor_fuzz_run

# ThreadSanitizer over the tests where threads meet: the model lock, the
# display link, alerts from other threads, and the window under load.
TSAN_TESTS = test_model test_display_link test_alerts test_game_window test_stress test_sound_mixer test_sound_device test_animation_at_rest
tsan: deps
	@TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp halt_on_error=1" \
		KESMOR_BUILD_TARGETS="$(TSAN_TESTS)" KESMOR_CTEST_ARGS="-R ^(Model|DisplayLink|Alerts|GameWindow|Stress|PulledAudio|DeviceAudio|AnimationAtRest)" \
		tools/run-tests.sh $(BUILD)-tsan -DKESMOR_SANITIZE=thread -DKESMOR_BENCHMARKS=OFF $(CMAKE_EXTRA)

bench-build: deps
	@cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release -DKESMOR_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-release -j $(JOBS)

# This machine's performance table and one line per goal (Bench/performance-report.sh, about 5 minutes).
perf-report: bench-build
	@Bench/performance-report.sh $(BUILD)-release

# The other areas' benchmarks, then the performance table.
bench: bench-build
	@for b in $(BUILD)-release/bench/bench_*; do case $$b in */bench_render) ;; *) echo "== $$b"; \
		KESMOR_RESOURCE_DIR=$(CURDIR)/$(BUILD)-release/bin/Resources $$b;; esac; done
	@Bench/performance-report.sh $(BUILD)-release

# The Debian package, build-pkg/kesmor_*.deb: the program in /usr/games, no
# tests or benchmarks, all of Debian's hardening flags (tools/check-package.sh
# checks it).
PKG_BUILD ?= build-pkg
PKG_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	@cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=Release -DKESMOR_TESTS=OFF -DKESMOR_BENCHMARKS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr -DKESMOR_INSTALL_BINDIR=games -DKESMOR_DEBIAN_PACKAGE=ON \
		-DCMAKE_C_FLAGS="$$($(PKG_FLAGS) CFLAGS) $$($(PKG_FLAGS) CPPFLAGS)" \
		-DCMAKE_CXX_FLAGS="$$($(PKG_FLAGS) CXXFLAGS) $$($(PKG_FLAGS) CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(PKG_FLAGS) LDFLAGS)" $(CMAKE_EXTRA) >/dev/null
	@cmake --build $(PKG_BUILD) -j $(JOBS)
	@cd $(PKG_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-release $(BUILD)-fuzz $(PKG_BUILD)
