# make run   installs what is missing, builds and starts DORVA5
# make test  installs what is missing, builds and runs every test
# make bench builds and runs the benchmarks
BUILD_DIR ?= build
TSAN_DIR  ?= build-tsan
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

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

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure --timeout 300
	# Every benchmark once, as a smoke run (the figures come from make bench).
	QT_QPA_PLATFORM=offscreen ./$(BUILD_DIR)/bench/dorva_bench --benchmark_min_time=0.001 \
		> $(BUILD_DIR)/bench-smoke.log 2>&1 || { cat $(BUILD_DIR)/bench-smoke.log; exit 1; }
	@echo "benchmark smoke run: $$(grep -c '^BM_' $(BUILD_DIR)/bench-smoke.log) benchmarks ran"
	# The core library and its tests again under ThreadSanitizer: worker code must be race-free.
	cmake -S . -B $(TSAN_DIR) -G Ninja -DDORVA_CORE_ONLY=ON -DDORVA_BUILD_BENCH=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=thread $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && QT_QPA_PLATFORM=offscreen \
		TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest -j $(JOBS) --output-on-failure --timeout 600

bench: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD_DIR)/bench/dorva_bench --benchmark_min_time=0.2

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR)
