# A thin layer over CMake: `make run` and `make test` are all a newcomer needs.

BUILD        ?= build
# `make run` builds the program alone, so it needs none of the test packages.
RUN_BUILD    ?= build-run
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs in `make test`, and in `make fuzz`.
FUZZ_SMOKE_SECONDS ?= 15
FUZZ_SECONDS ?= 600
# Seconds `make soak` runs.
SOAK_SECONDS ?= 600

# Warnings are errors in CI, where a new one must not slip by.
WERROR := $(if $(filter true,$(CI)),ON,OFF)

PACKAGES := cmake make g++ pkg-config libgtest-dev libvterm-dev clang libclang-rt-14-dev \
            libncurses-dev tmux screen xterm xvfb xfonts-base x11-utils xdotool

.PHONY: all run program test deps build asan fuzz-build fuzz-smoke fuzz bench soak install clean

all: build

run: program
	@./$(RUN_BUILD)/morvel

program:
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target morvel

test: deps
	$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

# Installs what is missing when run as root; otherwise says what to install.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing Debian packages:$$missing"; \
	    echo "install them with: sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMORVEL_SANITIZE=ON -DMORVEL_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

fuzz-build:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_FUZZ=ON -DMORVEL_TESTS=OFF -DMORVEL_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# A short fuzz run of every target, as part of `make test`.
fuzz-smoke: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run-all $(FUZZ_SMOKE_SECONDS)

# A longer fuzz run: `make fuzz FUZZ_SECONDS=3600`.
fuzz: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run-all $(FUZZ_SECONDS)

bench:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target morvel_bench
	./$(BUILD)/bench/morvel_bench ./$(BUILD)/morvel

# A long soak with a fresh seed, printed first so that a failure can be
# replayed: `make soak SOAK_SECONDS=3600`.
soak: build
	@seed=$$(od -An -N4 -tu4 /dev/urandom | tr -d ' '); \
	echo "soak seed $$seed ($(SOAK_SECONDS) s)"; \
	./$(BUILD)/tests/soak/morvel_soak --seed $$seed --seconds $(SOAK_SECONDS)

install: program
	cmake --install $(RUN_BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
