# Two commands for a fresh Debian machine: `make run` and `make test`.
# Everything else here serves them.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE ?= 5G

.PHONY: all deps debug release test run bench clean

all: debug

deps:
	@scripts/install-deps

$(BUILD)/debug/build.ninja:
	cmake -S . -B $(BUILD)/debug $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DRT_SANITIZE=ON -DRT_BUILD_TESTS=ON

$(BUILD)/release/build.ninja:
	cmake -S . -B $(BUILD)/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DRT_BUILD_TESTS=OFF -DRT_BUILD_BENCH=ON

debug: $(BUILD)/debug/build.ninja
	cmake --build $(BUILD)/debug -j $(JOBS)

release: $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS)

# Installs what is missing, builds with the sanitizers, starts the test
# services, runs every test and stops the services.
test: deps
	@$(MAKE) --no-print-directory debug
	@scripts/run-tests $(BUILD)/debug

# Installs what is missing, builds and starts the program on resources/,
# its program folder.
run: deps
	@$(MAKE) --no-print-directory release
	@cd resources && RACETIMING_DATA="$$PWD" ../$(BUILD)/release/app/racetiming

bench: deps
	@$(MAKE) --no-print-directory release
	@scripts/run-bench $(BUILD)/release

clean:
	rm -rf $(BUILD)
