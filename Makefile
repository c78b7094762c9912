# make run   installs what is missing, builds and starts DORVA5
# make test  installs what is missing, builds and runs every test: the suite, a benchmark
#            smoke run, short fuzzing runs and the core tests under ThreadSanitizer
# make check the quick everyday run: one build, the suite, nothing else
# make bench builds and runs the benchmarks
BUILD_DIR ?= build
TSAN_DIR  ?= build-tsan
FUZZ_DIR  ?= build-fuzz
FUZZ_SECONDS ?= 10
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run check test bench fuzz-smoke tsan clean

all: build

deps:
	@./scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/dorva5

check: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure --timeout 300

test: check
	# Every benchmark once, as a smoke run (the figures come from make bench).
	QT_QPA_PLATFORM=offscreen ./$(BUILD_DIR)/bench/dorva_bench --benchmark_min_time=0.001 \
		> $(BUILD_DIR)/bench-smoke.log 2>&1 || { cat $(BUILD_DIR)/bench-smoke.log; exit 1; }
	@echo "benchmark smoke run: $$(grep -c '^BM_' $(BUILD_DIR)/bench-smoke.log) benchmarks ran"
	$(MAKE) --no-print-directory fuzz-smoke
	$(MAKE) --no-print-directory tsan

# The core libraries and their tests again under ThreadSanitizer: worker code must be
# race-free. No debug information: the reports name functions, which is enough here.
tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DDORVA_CORE_ONLY=ON -DDORVA_BUILD_BENCH=OFF \
		-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && QT_QPA_PLATFORM=offscreen \
		TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest -j $(JOBS) --output-on-failure --timeout 600

# The readers of untrusted files under libFuzzer for a few seconds each (clang build of the
# core libraries, no debug information).
fuzz-smoke: deps
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DDORVA_CORE_ONLY=ON -DDORVA_BUILD_FUZZ=ON \
		-DDORVA_BUILD_TESTS=OFF -DDORVA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	./fuzz/run-smoke.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Window benchmarks show their windows on the X server when DISPLAY is set (as the user gets
# them; tests/x11/run-with-wm.sh runs them on a private one with a window manager), else
# offscreen. DORVA_BENCH_FULL adds the cases too long for the smoke run (MultiSync of 600
# series against 600).
bench: build
	DORVA_BENCH_FULL=1 ./$(BUILD_DIR)/bench/dorva_bench --benchmark_min_time=0.2

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(FUZZ_DIR)
