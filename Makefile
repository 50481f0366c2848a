# A thin wrapper around CMake.
#   make            build build/talmira (optimised, with debug information)
#   make test       build and run every test
#   make demo       run talmira on a freshly made sample game and show the messages
#   make test-sanitize   the tests again, built with AddressSanitizer and UBSan
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_GAME = $(BUILD)/demo-game

.PHONY: all test demo test-sanitize clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target talmira talmira-make-sample-game talmira-messages
	rm -rf $(DEMO_GAME)
	$(BUILD)/talmira-make-sample-game $(DEMO_GAME)
	$(BUILD)/talmira $(DEMO_GAME)
	@echo
	@echo "--- $(DEMO_GAME)/talmira.log"
	@cat $(DEMO_GAME)/talmira.log
	@echo "--- the messages appended for the races"
	$(BUILD)/talmira-messages $(DEMO_GAME)

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTALMIRA_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
