# kova: `make run` builds and starts kova in examples/, `make test` builds and runs
# every test. Each target installs the Debian packages it needs that the machine
# lacks when run as root, and otherwise names them: building needs BUILD_PACKAGES;
# the tests and the sanitizer run TEST_PACKAGES besides, the benchmarks
# BENCH_PACKAGES and the Debian package DEB_PACKAGES. `make deps` installs them all.
# `make install` puts kova under $(DESTDIR)$(PREFIX), `make uninstall` removes it.
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
# The files of the last `make install`, for `make uninstall`.
MANIFEST ?= $(BUILD)/installed_files.txt
BUILD_PACKAGES = cmake g++ ninja-build pkg-config libncurses-dev
# GoogleTest; tmux for the terminal tests, Free Pascal for the files Pascal programs
# write, groff and mandoc for the man pages, dpkg-dev for the package, python3 for
# CSV files other programs write.
TEST_PACKAGES = googletest libgtest-dev tmux fp-compiler groff-base mandoc dpkg-dev python3
BENCH_PACKAGES = libbenchmark-dev sqlite3 python3
DEB_PACKAGES = dpkg-dev
# Builds use up to 8 cores; tests run 4 at a time, since the terminal tests wait on tmux.
JOBS ?= $(shell nproc 2>/dev/null | awk '{print ($$1 > 8 ? 8 : $$1)}')
TEST_JOBS ?= $(shell nproc 2>/dev/null | awk '{print ($$1 > 4 ? 4 : $$1)}')
# WERROR=ON makes every compiler warning an error (CI builds so).
WERROR ?= OFF
# The sanitizer build: AddressSanitizer + UndefinedBehaviorSanitizer, each stopping at its
# first report; the options reach the programs the tests start as well.
SANITIZE_BUILD ?= $(BUILD)-sanitize
SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1 \
               UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all build run test bench compare progress-bench browse-bench frequency-bench undo-bench deps clean install uninstall deb \
        build-deps test-deps bench-deps deb-deps

all: build

# $(call need,PACKAGES): installs those of PACKAGES the machine lacks, or names them.
define need
@missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing >/dev/null || \
	    { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing >/dev/null; }; \
	  else \
	    echo "please install these Debian packages:$$missing"; exit 1; \
	  fi; \
	fi
endef

build-deps:
	$(call need,$(BUILD_PACKAGES))
test-deps:
	$(call need,$(BUILD_PACKAGES) $(TEST_PACKAGES))
bench-deps:
	$(call need,$(BUILD_PACKAGES) $(BENCH_PACKAGES))
deb-deps:
	$(call need,$(BUILD_PACKAGES) $(DEB_PACKAGES))
deps:
	$(call need,$(sort $(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES) $(DEB_PACKAGES)))

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_WERROR=$(WERROR)

build: build-deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p examples
	@if [ -z "$$(ls examples/*.DAT 2>/dev/null)" ] && [ -x $(BUILD)/make_examples ]; then \
	  (cd examples && ../$(BUILD)/make_examples); fi
	cd examples && ../$(BUILD)/kova

# A tree first built without GoogleTest is switched to building the tests.
test: test-deps $(BUILD)/build.ninja
	@grep -q '^KOVA_TESTS:BOOL=ON$$' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DKOVA_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# Builds kova and its tests with the sanitizers and runs the whole suite under them.
.PHONY: sanitize
sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKOVA_SANITIZE=ON -DKOVA_TESTS=ON -DKOVA_WERROR=$(WERROR)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(TEST_JOBS)

bench: bench-deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BENCH=ON -DKOVA_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bench_*; do if [ -x $$b ]; then echo "== $$b"; $$b; fi; done

# kova against DuckDB, sqlite3, mawk, coreutils and a plain mmap loop on N records
# (THREADS=, TABLES=, RUNS=: see bench/compare.sh). DuckDB is npm's @duckdb/node-api,
# run by the machine's Node.js (20), installed once into the bench build; when npm
# cannot install it, the run goes on without it.
N ?= 1000000
DUCKDB_VERSION = 1.5.6-r.1
DUCKDB_DIR = $(BUILD)-bench/duckdb
compare: bench-deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BENCH=ON -DKOVA_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target kova kova_module compare_tool
	@bench/install_duckdb.sh $(DUCKDB_DIR) $(DUCKDB_VERSION) || true
	KOVA=$(CURDIR)/$(BUILD)-bench/kova TOOL=$(CURDIR)/$(BUILD)-bench/compare_tool \
	  DUCKDB=$(CURDIR)/$(DUCKDB_DIR) bench/compare.sh $(N)

# What showing the progress of long work costs: a filter run against a terminal run.
PROGRESS_N ?= 8000000
progress-bench: bench-deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BENCH=ON -DKOVA_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target kova kova_module compare_tool
	KOVA=$(CURDIR)/$(BUILD)-bench/kova TOOL=$(CURDIR)/$(BUILD)-bench/compare_tool bench/progress.sh $(PROGRESS_N)

# FREQUENCY on 10, 10^4 and FREQUENCY_N distinct values against sort | uniq -c,
# with its peak memory (see bench/frequency.sh).
FREQUENCY_N ?= 10000000
frequency-bench: bench-deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BENCH=ON -DKOVA_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target kova kova_module compare_tool
	KOVA=$(CURDIR)/$(BUILD)-bench/kova TOOL=$(CURDIR)/$(BUILD)-bench/compare_tool bench/frequency.sh $(FREQUENCY_N)

# REPLACE with the undo journal against SET UNDO OFF, and UNDO, on UNDO_N records
# (see bench/undo.sh).
UNDO_N ?= 10000000
undo-bench: bench-deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BENCH=ON -DKOVA_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target kova kova_module compare_tool
	KOVA=$(CURDIR)/$(BUILD)-bench/kova TOOL=$(CURDIR)/$(BUILD)-bench/compare_tool bench/undo.sh $(UNDO_N)

# BROWSE's first screen and LOCATE near the end of files of BROWSE_N records
# (10^6 and 10^8), against LIST NEXT 18 and COUNT FOR (see bench/browse.sh).
BROWSE_N ?= 1000000 100000000
browse-bench: bench-deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BENCH=ON -DKOVA_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target kova kova_module compare_tool
	KOVA=$(CURDIR)/$(BUILD)-bench/kova TOOL=$(CURDIR)/$(BUILD)-bench/compare_tool bench/browse.sh $(BROWSE_N)

# The Debian package, built in a tree of its own with Debian's hardening flags: the
# layout of `make install PREFIX=/usr`, into $(BUILD)/ (cmake/make_deb.sh).
deb: deb-deps
	JOBS=$(JOBS) cmake/make_deb.sh $(BUILD)-deb $(BUILD)

# The prefix is written into the man pages, so the build is configured with it.
# With the build there, installing installs no package: it only configures the
# prefix and builds what changed.
install: $(if $(wildcard $(BUILD)/CMakeCache.txt),,build-deps $(BUILD)/build.ninja)
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)
	cp $(BUILD)/install_manifest.txt $(MANIFEST)

# Removes every file the manifest lists (below $(DESTDIR), as installed), then the
# directories that are kova's own once they are empty. The manifest's last line
# has no line end.
uninstall:
	@test -f "$(MANIFEST)" || { echo "no install manifest at $(MANIFEST)"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do \
	  rm -f "$(DESTDIR)$$f" && echo "removed $(DESTDIR)$$f"; done < "$(MANIFEST)"
	@sed -n 's,/lib/kova/[^/]*$$,/lib/kova,p; s,/share/doc/kova/.*$$,/share/doc/kova,p' "$(MANIFEST)" | \
	  sort -u | while IFS= read -r d; do find "$(DESTDIR)$$d" -depth -type d -empty -delete 2>/dev/null; done; true
	rm -f "$(MANIFEST)"

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-deb $(SANITIZE_BUILD)
