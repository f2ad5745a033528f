# The two commands everybody needs are `make run` and `make test`; both do the
# whole set-up first (missing Debian packages, configure, build), and skip
# what an earlier run did and nothing has changed since.
BUILD     ?= build
JOBS      ?= $(shell nproc)
BUILDTYPE ?= Release
WERROR    ?= OFF
FUZZ_SECONDS ?= 20

# New build folders use Ninja, which starts a target's compiles before the
# libraries it links are finished; a folder keeps the generator it was made with.
GENERATOR = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja,))
# A folder already configured with these options is left to its build tool,
# which runs CMake again by itself when a CMakeLists.txt changes.
CMAKE_CONFIGURE = bash scripts/configure $(1) $(call GENERATOR,$(1)) -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DZIBBO_WERROR=$(WERROR) $(2) >/dev/null

.PHONY: all setup configure build kit run test bench fuzz asan tsan clean format format-check layers-check

# ccache keys on paths relative to the checkout, so clones and work trees share what they compile
# file by file; the unity sources CMake writes name each file by its full path, so those are shared
# only by builds in the same folder. The prefix map option names the checkout itself and does not
# change what is compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_IGNOREOPTIONS ?= -fmacro-prefix-map=*
# The test binaries share one precompiled header, which ccache caches only when
# told that its time stamps and the defines it was made with do not matter here.
export CCACHE_SLOPPINESS ?= pch_defines,time_macros

all: build

# scripts/setup runs again only when the package list or the script changed
# since it last succeeded, or the machine's package database did (a package
# installed or removed since); a new build folder runs it anew.
SETUP_STAMP = $(BUILD)/setup.stamp

setup: $(SETUP_STAMP)

$(SETUP_STAMP): scripts/packages.txt scripts/setup $(wildcard /var/lib/dpkg/status)
	@bash scripts/setup
	@mkdir -p $(@D) && touch $@

configure: setup
	@$(call CMAKE_CONFIGURE,$(BUILD),)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The demo content kit is built from content/ by our own tools once it exists,
# in the same run of the build tool as everything else.
KIT_TARGET = $(if $(wildcard content/CMakeLists.txt),demo_kit,)

kit: configure
	cmake --build $(BUILD) -j$(JOBS) --target all $(KIT_TARGET)

run: kit
	$(BUILD)/app/zibbo

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

# The game's benchmarks read the demo kit that `make kit` builds. Every
# benchmark runs; one that fails or reports an error (a case it could not
# measure) fails the target at the end, by name.
bench: kit
	@failed=""; log=$$(mktemp); status=$$(mktemp); \
	for b in $$(find $(BUILD)/bench -type f -executable -name 'bench_*' | sort); do \
	  echo "== $$b"; \
	  { $$b --benchmark_counters_tabular=true; echo $$? >$$status; } 2>&1 | tee $$log; \
	  if [ "$$(cat $$status)" != 0 ] || grep -q 'ERROR OCCURRED' $$log; then failed="$$failed $$b"; fi; \
	done; rm -f $$log $$status; \
	if [ -n "$$failed" ]; then echo "bench: failed:$$failed" >&2; exit 1; fi

# AddressSanitizer + UndefinedBehaviorSanitizer over every test.
# The sanitizer builds take the demo kit's media from the ordinary build's cache.
SHARED_RECIPES = -DZIBBO_RECIPE_CACHE=$(CURDIR)/$(BUILD)/recipe-cache

asan: setup
	@$(call CMAKE_CONFIGURE,build-asan,-DZIBBO_SANITIZE=asan -DCMAKE_BUILD_TYPE=Debug -DZIBBO_BENCH=OFF $(SHARED_RECIPES))
	cmake --build build-asan -j$(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS) --timeout 900

# ThreadSanitizer over the tests of the threaded engine parts.
tsan: setup
	@$(call CMAKE_CONFIGURE,build-tsan,-DZIBBO_SANITIZE=tsan -DCMAKE_BUILD_TYPE=Debug -DZIBBO_BENCH=OFF $(SHARED_RECIPES))
	cmake --build build-tsan -j$(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j$(JOBS) --timeout 900 -L threads

# Short libFuzzer runs of every harness (needs clang); each starts from its seed corpus.
fuzz: setup
	@command -v clang++ >/dev/null || { echo "fuzz: clang++ not found"; exit 1; }
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIBBO_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j$(JOBS)
	@set -e; for f in $$(cat build-fuzz/fuzzers.txt); do \
	  corpus=$$f.corpus; mkdir -p $$corpus; \
	  echo "== $$f"; $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$corpus; done

FORMAT_FILES = git ls-files '*.cpp' '*.h' '*.c'

# Both need clang-format, which setup installs on a fresh machine (CI runs format-check first).
format: setup
	@$(FORMAT_FILES) | xargs clang-format -i

# Fails when any source file differs from what clang-format makes of it.
format-check: setup
	@$(FORMAT_FILES) | xargs clang-format --dry-run --Werror

# Fails when a file breaks the layering that ARCHITECTURE.md describes (system
# headers outside the platform layer, the engine including the game, backend
# classes named outside the programs' mains and the tests).
layers-check: setup
	@python3 scripts/layers-check

clean:
	rm -rf build build-asan build-tsan build-fuzz
