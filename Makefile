# A thin wrapper around CMake: each build tree is configured by the preset of its name in
# CMakePresets.json (`cmake --preset build` and an IDE see the same builds), in the folder that
# BUILD and the others name, with CMAKE_FLAGS after.
#   make            build build/talmira (optimised, with debug information)
#   make test       build and run every test
#   make demo       a season of 30 turns through examples/turn.sh: the last standings, one
#                   message and the page's address
#   make test-sanitize   the tests again, built by clang with AddressSanitizer and UBSan: clang
#                   builds them in two thirds of gcc's time, and its warnings fail the build too
#   make fuzz       the whole job under libFuzzer, on real files and on the in-memory disk, and
#                   talmira-standings' history, all three at once for FUZZ_SECONDS (needs clang)
#   make fuzz-long  a long pass of each in libFuzzer's fork mode: FUZZ_SECONDS each, FUZZ_JOBS
#                   processes, on corpora kept in $(FUZZ_BUILD) between passes (long-corpus,
#                   standings-long-corpus); make fuzz-long-standings runs the standings' alone
#   make fuzz-coverage   the line coverage of src/ over that corpus (or the seeds), by llvm-cov
#   make install    build, then install the programs and manual pages under PREFIX (/usr/local)
#   make package    build the Debian package $(BUILD)/talmira_VERSION_ARCH.deb
#   make check-man  render the manual pages with every warning on; any warning fails
#   make lint       clang-format, the layers of the includes and clang-tidy over the code; any
#                   finding fails
#   make check-sqrt the program's square root against a bit-by-bit one over every 31-bit value
#   make screenshots     the browser test, then its screenshots of the demo season's page at
#                   1280 px light, 360 px light and 1280 px dark copied into docs/
#   make bench      time the 11-race job on tmpfs against bench/floor.c in alternating pairs
#                   and count its system calls (needs strace and cc; not part of make test);
#                   talmira-standings recording a turn with its page on 1,000 turns against
#                   bench/standings_floor.c likewise; the standings page's size and Chromium's
#                   load of it; every figure printed, the status failed at the end on a miss
#   make check-package   check the .deb's fields and contents and run what it installs;
#                   PACKAGE_CHECK=system installs it with dpkg and removes it (needs root)
#   make windows    cross-build build-windows/talmira.exe, talmira-messages.exe and
#                   talmira-standings.exe with mingw-w64, linked statically, and check that
#                   they import only Windows' own DLLs
#   make test-windows    the Windows build's tests under Wine, and its files and console on
#                   the sample game compared with the Linux build's
#   make package-windows the zip for Windows: the programs, README.txt and the pages as text
#                   with lines ending in 13 10, checked after it is made
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_MEMORY_BUILD ?= build-fuzz-memory
FUZZ_COVERAGE_BUILD ?= build-fuzz-coverage
LLVM_PROFDATA ?= llvm-profdata
LLVM_COV ?= llvm-cov
LINT_BUILD ?= build-lint
WINDOWS_LINT_BUILD ?= build-lint-windows
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Many tests spend much of their time waiting: on a lock another run holds, a terminal, a
# browser's start. ctest runs twice as many as there are cores.
TEST_JOBS ?= $(shell echo $$((2 * $(JOBS))))
PREFIX ?= /usr/local
PACKAGE_CHECK ?= root
WINDOWS_BUILD ?= build-windows
# The Wine folder and the prefix of the Windows build's tests are set by its toolchain
# (cmake/mingw-w64-x86_64.cmake) and read from its cache, once `windows` has configured it.
windows_setting = $(shell sed -n 's/^$(1):[A-Z]*=//p' $(WINDOWS_BUILD)/CMakeCache.txt 2>/dev/null)
WINE_DIR = $(call windows_setting,TALMIRA_WINE_DIR)
WINEPREFIX_DIR = $(call windows_setting,TALMIRA_WINEPREFIX)
WINE_ENV = WINEPREFIX=$(WINEPREFIX_DIR) WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

.PHONY: all test demo test-sanitize fuzz fuzz-build fuzz-long fuzz-long-job fuzz-long-standings \
	fuzz-coverage clean install package \
	check-man check-package lint bench check-sqrt windows test-windows package-windows

# The builds show what the compiler does and says, not the directories of make's own recursion.
MAKEFLAGS += --no-print-directory

CONFIGURE_BUILD = cmake --preset build -B $(BUILD) $(CMAKE_FLAGS)

all:
	$(CONFIGURE_BUILD)
	cmake --build $(BUILD) -j $(JOBS)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)

demo:
	@$(CONFIGURE_BUILD) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target talmira talmira-messages talmira-standings \
	  talmira-make-sample-game
	@sh cmake/demo_season.sh $(BUILD)

test-sanitize:
	cmake --preset build-sanitize -B $(SANITIZE_BUILD) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(TEST_JOBS)

# The target on real files runs under AddressSanitizer and UBSan; the one on the in-memory disk
# under UBSan alone, built apart, as it runs some ten times as many inputs a second. So does the
# standings' target, which runs three times as many so; a long pass replays its corpus under
# AddressSanitizer afterwards.
WHOLE_JOB_FUZZER = $(FUZZ_BUILD)/tests/fuzz/whole_job_fuzzer
MEMORY_JOB_FUZZER = $(FUZZ_MEMORY_BUILD)/tests/fuzz/memory_job_fuzzer
STANDINGS_FUZZER = $(FUZZ_MEMORY_BUILD)/tests/fuzz/standings_history_fuzzer
STANDINGS_DIR = $(FUZZ_MEMORY_BUILD)/standings
FUZZ_OPTIONS = -timeout=10 -print_final_stats=1

fuzz-build:
	cmake --preset build-fuzz -B $(FUZZ_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target whole_job_fuzzer
	cmake --preset build-fuzz-memory -B $(FUZZ_MEMORY_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_MEMORY_BUILD) -j $(JOBS) --target memory_job_fuzzer standings_history_fuzzer

# Fuzzes a fresh copy of the seed corpus with each target, so the repository's corpus stays as
# make_seeds.sh made it; the inputs found on the way stay in BUILD/corpus until the next run. A
# crash, a sanitizer report, a broken invariant or a hang leaves its input in BUILD/findings and
# fails the target. The standings' target does the same in $(STANDINGS_DIR), from the seeds of
# make_standings_seeds.sh. The three targets run at once, each writing its fuzz.log, shown when
# all have ended.
fuzz: fuzz-build
	for build in $(FUZZ_BUILD) $(FUZZ_MEMORY_BUILD); do \
	  rm -rf $$build/corpus $$build/findings && cp -r tests/fuzz/corpus $$build/corpus && \
	  mkdir $$build/findings || exit 1; \
	done
	rm -rf $(STANDINGS_DIR) && mkdir -p $(STANDINGS_DIR)/findings && \
	  cp -r tests/fuzz/standings-corpus $(STANDINGS_DIR)/corpus
	$(WHOLE_JOB_FUZZER) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS) \
	  -artifact_prefix=$(FUZZ_BUILD)/findings/ $(FUZZ_BUILD)/corpus > $(FUZZ_BUILD)/fuzz.log 2>&1 & \
	  disk=$$!; \
	$(MEMORY_JOB_FUZZER) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS) \
	  -artifact_prefix=$(FUZZ_MEMORY_BUILD)/findings/ $(FUZZ_MEMORY_BUILD)/corpus \
	  > $(FUZZ_MEMORY_BUILD)/fuzz.log 2>&1 & \
	  memory=$$!; \
	$(STANDINGS_FUZZER) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS) \
	  -artifact_prefix=$(STANDINGS_DIR)/findings/ $(STANDINGS_DIR)/corpus \
	  > $(STANDINGS_DIR)/fuzz.log 2>&1 & \
	  standings=$$!; \
	wait $$disk; disk=$$?; wait $$memory; memory=$$?; wait $$standings; standings=$$?; \
	for log in $(FUZZ_BUILD) $(FUZZ_MEMORY_BUILD) $(STANDINGS_DIR); do \
	  echo "--- $$log/fuzz.log"; cat $$log/fuzz.log; \
	done; \
	echo "fuzz: exit status $$disk on real files, $$memory on the in-memory disk," \
	  "$$standings for the standings"; \
	[ $$disk -eq 0 ] && [ $$memory -eq 0 ] && [ $$standings -eq 0 ]

fuzz-long: fuzz-long-job fuzz-long-standings

# The in-memory target first, which covers ground fast, then the target on real files over
# what it found.
fuzz-long-job: fuzz-build
	mkdir -p $(FUZZ_BUILD)/long-corpus $(FUZZ_BUILD)/findings $(FUZZ_MEMORY_BUILD)/findings
	cp tests/fuzz/corpus/* $(FUZZ_BUILD)/long-corpus/
	$(MEMORY_JOB_FUZZER) -fork=$(FUZZ_JOBS) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS) \
	  -artifact_prefix=$(FUZZ_MEMORY_BUILD)/findings/ $(FUZZ_BUILD)/long-corpus
	$(WHOLE_JOB_FUZZER) -fork=$(FUZZ_JOBS) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS) \
	  -artifact_prefix=$(FUZZ_BUILD)/findings/ $(FUZZ_BUILD)/long-corpus

# The standings' corpus stays in $(FUZZ_BUILD)/standings-long-corpus; once the fork pass is over,
# the build with AddressSanitizer runs each of its inputs once.
STANDINGS_ASAN_FUZZER = $(FUZZ_BUILD)/tests/fuzz/standings_history_fuzzer
fuzz-long-standings: fuzz-build
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target standings_history_fuzzer
	mkdir -p $(FUZZ_BUILD)/standings-long-corpus $(STANDINGS_DIR)/findings
	cp tests/fuzz/standings-corpus/* $(FUZZ_BUILD)/standings-long-corpus/
	$(STANDINGS_FUZZER) -fork=$(FUZZ_JOBS) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS) \
	  -artifact_prefix=$(STANDINGS_DIR)/findings/ $(FUZZ_BUILD)/standings-long-corpus
	$(STANDINGS_ASAN_FUZZER) -runs=0 $(FUZZ_OPTIONS) -artifact_prefix=$(STANDINGS_DIR)/findings/ \
	  $(FUZZ_BUILD)/standings-long-corpus

# The target on real files, built with clang's source coverage, runs every input of the corpus
# once; llvm-cov then reports the lines of src/ that they ran.
fuzz-coverage:
	cmake --preset build-fuzz-coverage -B $(FUZZ_COVERAGE_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_COVERAGE_BUILD) -j $(JOBS) --target whole_job_fuzzer
	rm -rf $(FUZZ_COVERAGE_BUILD)/profiles
	corpus=$(FUZZ_BUILD)/long-corpus; [ -d $$corpus ] || corpus=tests/fuzz/corpus; \
	  LLVM_PROFILE_FILE=$(FUZZ_COVERAGE_BUILD)/profiles/%p.profraw \
	  $(FUZZ_COVERAGE_BUILD)/tests/fuzz/whole_job_fuzzer -runs=0 $$corpus
	$(LLVM_PROFDATA) merge -sparse -o $(FUZZ_COVERAGE_BUILD)/corpus.profdata \
	  $(FUZZ_COVERAGE_BUILD)/profiles/*.profraw
	$(LLVM_COV) report $(FUZZ_COVERAGE_BUILD)/tests/fuzz/whole_job_fuzzer \
	  -instr-profile=$(FUZZ_COVERAGE_BUILD)/corpus.profdata $(CURDIR)/src

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# Only this version's package stays in $(BUILD), so that check-package finds it.
package: all
	rm -f $(BUILD)/talmira_*.deb
	cpack --config $(BUILD)/CPackConfig.cmake

check-man:
	for page in man/*.1; do cmake -DPAGE=$$page -P man/check_page.cmake || exit 1; done

check-package: package
	cmake -DBUILD=$(BUILD) -DINSTALL=$(PACKAGE_CHECK) -P cmake/check_package.cmake

# Every C and C++ file of the repository is formatted; every include of src/ and tools/ points down
# (cmake/check_layers.cmake); the program and its tools pass clang-tidy,
# which reads how each file is compiled from a build of its own (clang knows no GCC LTO flags);
# the Windows files as the Windows build compiles them (clang told the target and given mingw's
# C++ headers), when mingw-w64 is installed. run-clang-tidy runs JOBS files at a time and fails
# when any file has a finding; it takes the files as patterns of the build's file names, so each
# is given as the end of one, dots escaped.
FOUND_RUN_CLANG_TIDY = $(firstword $(shell command -v run-clang-tidy run-clang-tidy-14 2>/dev/null))
RUN_CLANG_TIDY ?= $(or $(FOUND_RUN_CLANG_TIDY),run-clang-tidy)
TIDY_PATTERNS = sed -e 's/[.]/\\./g' -e 's|^|/|' -e 's/$$/$$/'
MINGW_GCC_DIR = $(dir $(shell x86_64-w64-mingw32-g++-posix -print-libgcc-file-name 2>/dev/null))
WINDOWS_TIDY_ARGS = -extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++ \
  -extra-arg=-isystem$(MINGW_GCC_DIR)include/c++ \
  -extra-arg=-isystem$(MINGW_GCC_DIR)include/c++/x86_64-w64-mingw32
lint:
	clang-format --dry-run --Werror $$(git ls-files '*.c' '*.cpp' '*.h')
	cmake -DSOURCE=$(CURDIR) -P cmake/check_layers.cmake
	cmake --preset build-lint -B $(LINT_BUILD) $(CMAKE_FLAGS)
	$(RUN_CLANG_TIDY) -p $(LINT_BUILD) -quiet -j $(JOBS) \
	  $$(git ls-files 'src/*.cpp' 'tools/*.cpp' | grep -v '_win32\.cpp$$' | $(TIDY_PATTERNS))
	if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	  cmake --preset build-lint-windows -B $(WINDOWS_LINT_BUILD) $(CMAKE_FLAGS) && \
	  $(RUN_CLANG_TIDY) -p $(WINDOWS_LINT_BUILD) -quiet -j $(JOBS) $(WINDOWS_TIDY_ARGS) \
	    $$(git ls-files 'src/*_win32.cpp' | $(TIDY_PATTERNS)); \
	else echo "lint: no mingw-w64, the Windows files are not checked"; fi

check-sqrt:
	$(CONFIGURE_BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target talmira_check_sqrt
	$(BUILD)/tests/talmira_check_sqrt

# Only screenshots of a page that passed every check of this run: the old ones go first, and a
# skipped test (no browser, no Java, no npm ci) leaves none to copy.
SEASON_SHOTS = $(BUILD)/tests/tools/page/standings-pages/demo/game/talmira-standings
.PHONY: screenshots
screenshots: all
	rm -f $(SEASON_SHOTS)-*.png
	ctest --test-dir $(BUILD) -R '^standings_page_browser$$' --output-on-failure
	for view in 1280-light 360-light 1280-dark; do \
	  cp $(SEASON_SHOTS)-$$view.png docs/standings-$$view.png || exit 1; \
	done

# Timed, so never part of make test: see docs/BENCHMARKS.md.
# Every bench runs and prints its figures, whichever missed its target; the status says at the end.
bench: all
	@status=0; \
	bash bench/run.sh $(BUILD) || status=1; \
	bash bench/standings.sh $(BUILD) || status=1; \
	/usr/bin/python3 bench/standings_page.py $(BUILD) || status=1; \
	if [ $$status != 0 ]; then echo "bench: a target was missed (FAIL above)" >&2; fi; \
	exit $$status

windows:
	cmake --preset build-windows -B $(WINDOWS_BUILD) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake -DOBJDUMP=x86_64-w64-mingw32-objdump \
	  "-DPROGRAMS=$(WINDOWS_BUILD)/talmira.exe;$(WINDOWS_BUILD)/talmira-messages.exe;$(WINDOWS_BUILD)/talmira-standings.exe" \
	  -P cmake/check_windows_imports.cmake

# One Wine server for the whole suite, started before the tests are listed and stopped after,
# whatever their outcome: a first start makes the prefix and takes seconds, later ones are quick.
# Then the sample game through both builds, whose files and consoles must be the same bytes.
# Under load Wine now and then fails to start a test program at all: cmake/wine_launch.sh starts
# such a launch again, and the launches it started again are shown at the end.
RETRY_LOG = $(WINDOWS_BUILD)/wine-retries.log
SHOW_RETRIES = if [ -s $(RETRY_LOG) ]; then \
  echo "--- the launches that Wine failed to start, started again ($(RETRY_LOG))"; \
  cat $(RETRY_LOG); fi
test-windows: all windows
	mkdir -p $(WINEPREFIX_DIR)
	rm -f $(RETRY_LOG)
	trap '$(WINE_ENV) $(WINE_DIR)/wineserver -k; $(SHOW_RETRIES)' EXIT; \
	  $(WINE_ENV) $(WINE_DIR)/wineserver -p && \
	  $(WINE_ENV) $(WINE_DIR)/wine64 wineboot --init && \
	  ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(TEST_JOBS) && \
	  $(WINE_ENV) cmake -DLINUX_BUILD=$(BUILD) -DWINDOWS_BUILD=$(WINDOWS_BUILD) \
	    -DWINE64=$(WINE_DIR)/wine64 -P cmake/compare_windows_run.cmake

package-windows: windows
	rm -f $(WINDOWS_BUILD)/talmira-*.zip
	cpack --config $(WINDOWS_BUILD)/CPackConfig.cmake
	cmake -DBUILD=$(WINDOWS_BUILD) -P cmake/check_windows_package.cmake

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(FUZZ_MEMORY_BUILD) $(FUZZ_COVERAGE_BUILD) \
	  $(LINT_BUILD) $(WINDOWS_BUILD) $(WINDOWS_LINT_BUILD)
