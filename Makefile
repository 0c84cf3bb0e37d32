# The README's commands. Each installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Extra CMake arguments, e.g. CMAKE_EXTRA=-DKESMOR_WERROR=ON (CI).
CMAKE_EXTRA ?=

.PHONY: run test sanitize tsan fuzz bench deps build clean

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
TSAN_TESTS = test_model test_display_link test_alerts test_game_window test_stress test_sound_mixer test_sound_device
tsan: deps
	@TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp halt_on_error=1" \
		KESMOR_BUILD_TARGETS="$(TSAN_TESTS)" KESMOR_CTEST_ARGS="-R ^(Model|DisplayLink|Alerts|GameWindow|Stress|PulledAudio|DeviceAudio)" \
		tools/run-tests.sh $(BUILD)-tsan -DKESMOR_SANITIZE=thread -DKESMOR_BENCHMARKS=OFF $(CMAKE_EXTRA)

bench: deps
	@cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release -DKESMOR_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-release -j $(JOBS)
	@for b in $(BUILD)-release/bench/bench_*; do echo "== $$b"; $$b; done
	@echo "== the game window (under a virtual display, $(JOBS) cores)"
	@XDG_RUNTIME_DIR=$$(mktemp -d) SDL_AUDIODRIVER=dummy KESMOR_RESOURCE_DIR=$(CURDIR)/$(BUILD)-release/bin/Resources \
		xvfb-run -a -s "-screen 0 1600x900x24" sh -c '$(BUILD)-release/bench/bare_window; \
		$(BUILD)-release/bench/window_timing; \
		echo "-- with LP_NUM_THREADS=2"; LP_NUM_THREADS=2 $(BUILD)-release/bench/window_timing'

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-release $(BUILD)-fuzz
