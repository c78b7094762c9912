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

bench: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD_DIR)/bench/dorva_bench --benchmark_min_time=0.2

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR)
