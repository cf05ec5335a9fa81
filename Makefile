# A thin layer over CMake: `make run` and `make test` are all a newcomer needs.

BUILD        ?= build
# `make run` builds the program alone, so it needs none of the test packages.
RUN_BUILD    ?= build-run
# The programs built for the quickest start (static PIE, per-file
# optimisation), which `make test` checks and `make bench` sets beside them.
START_BUILD  ?= build-start
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs in `make test`, and in `make fuzz`.
FUZZ_SMOKE_SECONDS ?= 15
FUZZ_SECONDS ?= 600
# Seconds `make soak` runs, and how many seeds it runs at once.
SOAK_SECONDS ?= 600
SOAK_RUNS    ?= 1

# Warnings are errors in CI, where a new one must not slip by.
WERROR := $(if $(filter true,$(CI)),ON,OFF)

# How `make run` and `make install` link and optimise the programs (CMake's
# MORVEL_LINK and MORVEL_PER_FILE_OPTIMISATION). By default as the Debian
# package does: the system's shared libraries, the build type's optimisation.
# `make install LINK=static-pie PER_FILE_OPTIMISATION=ON` builds the quickest
# start instead (bench/README.md has both side by side).
LINK                  ?= dynamic
PER_FILE_OPTIMISATION ?= OFF
START_OPTIONS := -DMORVEL_LINK=static-pie -DMORVEL_PER_FILE_OPTIMISATION=ON

# The version project() names in CMakeLists.txt (braces: the pattern holds parentheses).
VERSION := ${shell sed -n 's/^project(morvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt}
ARCH := ${shell dpkg --print-architecture 2>/dev/null || echo amd64}
# Where dpkg-buildpackage leaves the package: beside the source tree.
DEB := ../morvel_$(VERSION)_$(ARCH).deb

# What the programs are built with: morvel-history fetches its series through
# libcurl (the OpenSSL flavour) and reads the API's JSON with nlohmann-json.
PROGRAM_PACKAGES := cmake make g++ libcurl4-openssl-dev nlohmann-json3-dev
# What `make deb` needs besides: the Debian tools and lintian (the package's
# build dependencies, debian/control, are installed with apt-get build-dep).
DEB_PACKAGES := $(PROGRAM_PACKAGES) dpkg-dev debhelper lintian
# What `make test` needs: the test frameworks, the terminal emulators the
# screen is replayed into (tmux, GNU screen, xterm under Xvfb with its fonts
# and tools, VTE's widget, kitty with Mesa's software renderer, and the Linux
# console: Debian's kernel in QEMU with busybox), the fuzzers' compiler,
# hardening-check (devscripts) and lintian for the release checks, ncurses'
# terminfo library and the terminal types of ncurses-term that the program's
# terminfo reader is checked against, libedit and readline for the programs
# the bench compares with, openssl and libssl-dev for the test authority and
# the TLS server the fetching is tested against, and debhelper for the check
# of the Debian package.
PACKAGES := $(PROGRAM_PACKAGES) pkg-config libgtest-dev libvterm-dev \
            tmux screen xterm xvfb xfonts-base x11-utils xdotool \
            libvte-2.91-dev kitty kitty-terminfo libgl1-mesa-dri \
            qemu-system-x86 linux-image-amd64 busybox-static \
            clang libclang-rt-14-dev devscripts dpkg-dev lintian libncurses-dev ncurses-term \
            libedit-dev libreadline-dev openssl libssl-dev debhelper

# What `make bench` needs besides: Debian's pandas, for the script that
# morvel-history's reading is weighed against.
BENCH_PACKAGES := $(PACKAGES) python3-pandas

.PHONY: all run program test deps program-deps deb-deps bench-deps build start-build asan \
        fuzz-build fuzz-smoke fuzz bench soak install deb deb-check clean

all: build

run: program
	@./$(RUN_BUILD)/morvel

program: program-deps
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_TESTS=OFF \
	  -DMORVEL_LINK=$(LINK) -DMORVEL_PER_FILE_OPTIMISATION=$(PER_FILE_OPTIMISATION)
	cmake --build $(RUN_BUILD) -j $(JOBS) --target morvel morvel-history

# Every test, the terminals' too: here a package or a terminal that is
# missing fails the run rather than skipping its tests. Then the programs
# built for the quickest start, checked for their hardening.
test: deps
	$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory start-build
	packaging/check-hardening $(START_BUILD)/morvel
	packaging/check-hardening $(START_BUILD)/morvel-history
	$(MAKE) --no-print-directory asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

# Installs what is missing when run as root; otherwise says what to install.
define install-missing
	@missing=""; \
	for p in $(1); do \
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
endef

deps:
	$(call install-missing,$(PACKAGES))

program-deps:
	$(call install-missing,$(PROGRAM_PACKAGES))

deb-deps:
	$(call install-missing,$(DEB_PACKAGES))
	@if ! dpkg-checkbuilddeps 2>/dev/null; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq ./; \
	  else \
	    dpkg-checkbuilddeps; echo "install them with: sudo apt-get build-dep ./"; exit 1; \
	  fi; \
	fi

bench-deps:
	$(call install-missing,$(BENCH_PACKAGES))

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_WERROR=$(WERROR) \
	  -DMORVEL_REQUIRE_ALL_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

start-build:
	cmake -S . -B $(START_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_TESTS=OFF \
	  -DMORVEL_WERROR=$(WERROR) $(START_OPTIONS)
	cmake --build $(START_BUILD) -j $(JOBS) --target morvel morvel-history

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMORVEL_SANITIZE=ON -DMORVEL_WERROR=$(WERROR) \
	  -DMORVEL_REQUIRE_ALL_TESTS=ON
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

# The program's start-up time and memory against a minimal libedit program's
# and the bare program's, with the program built for the quickest start
# beside it, then the key scenarios: `make bench BENCH_ARGS=--start-only`.
bench: bench-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target morvel_bench
	$(MAKE) --no-print-directory start-build
	./$(BUILD)/bench/morvel_bench ./$(BUILD)/morvel --peer static-pie=./$(START_BUILD)/morvel \
	  $(BENCH_ARGS)

# A long soak with a fresh seed, printed first so that a failure can be
# replayed: `make soak SOAK_SECONDS=3600`. With SOAK_RUNS above 1, that many
# fresh seeds at once, each into soak-SEED.out.
soak: build
	@status=0; pids=""; outs=""; \
	for run in $$(seq $(SOAK_RUNS)); do \
	  seed=$$(od -An -N4 -tu4 /dev/urandom | tr -d ' '); \
	  echo "soak seed $$seed ($(SOAK_SECONDS) s)"; \
	  if [ $(SOAK_RUNS) -eq 1 ]; then \
	    ./$(BUILD)/tests/soak/morvel_soak --seed $$seed --seconds $(SOAK_SECONDS) || status=1; \
	  else \
	    ./$(BUILD)/tests/soak/morvel_soak --seed $$seed --seconds $(SOAK_SECONDS) \
	      > soak-$$seed.out 2>&1 & pids="$$pids $$!"; outs="$$outs soak-$$seed.out"; \
	  fi; \
	done; \
	for pid in $$pids; do wait $$pid || status=1; done; \
	if [ -n "$$outs" ]; then tail -n 1 $$outs; fi; \
	exit $$status

install: program
	cmake --install $(RUN_BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package, built by dpkg-buildpackage (with the tests that need
# only the build dependencies; DEB_BUILD_OPTIONS=nocheck leaves them out)
# into the folder above this one, then checked by lintian with the .buildinfo
# and .changes: no error, no warning.
deb: deb-deps
	dpkg-buildpackage -us -uc -b -J$(JOBS)
	lintian --fail-on error,warning ../morvel_$(VERSION)_$(ARCH).changes

# As root: installs the package with apt, runs it, removes it, and checks that
# nothing is left.
deb-check: deb
	packaging/try-install $(DEB)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(START_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
