# The two entry points of the README. Both install what is missing, build
# incrementally and are quick when nothing changed.
#
# `make test` runs what CI checks: `test-gcc`, the GCC build and its tests
# (the format check among them), with every platform option its probe allows
# (cmake/platform_options.cmake); then `test-clang`, a clang build with the
# address and undefined-behaviour sanitizers and every platform option off,
# stage A's SSE2 loops among them (which also builds the libFuzzer targets
# and replays their corpora), and every test under it.
BUILD_DIR ?= build
CLANG_BUILD_DIR ?= build-clang
NO_TESTS_BUILD_DIR ?= build-no-tests
JOBS ?= $(shell nproc)

# Both builds are made from scratch on every CI run, where compile time is
# most of the cost, so neither keeps debug information (a developer who wants
# it configures a build of their own). The GCC build optimises as a release
# does; the sanitizer build optimises little, and its reports still name
# functions (symbols and frame pointers are kept).
BUILD_TYPE := Release
GCC_FLAGS := -O2 -DNDEBUG
SANITIZERS := address,undefined
CLANG_FLAGS := -O1 -DNDEBUG
# The portable build: each platform trick off, so CI checks that the programs
# give the same results without them.
OPTIONS_OFF := -DFENX_LARGE_PAGE_HEAP=OFF -DVANDU_POPULATED_HEAP=OFF -DFENX_STATIC_ARCHIVES=OFF \
	-DVANDU_STATIC=OFF -DBLAKE3_SIMD=OFF -DFENX_STAGE_A_SSE2=OFF
# Every finding ends the run with a failure; leaks count as findings.
ASAN_RUN_OPTIONS := detect_leaks=1
UBSAN_RUN_OPTIONS := print_stacktrace=1:halt_on_error=1
# Tests that check their peak memory would count the freed blocks that the
# address sanitizer holds back to catch late uses: they run apart, with none
# held back.
PEAK_MEMORY_TESTS := BoundedMemory

.PHONY: setup build build-no-tests demo test test-gcc test-clang build-clang check-format bench clean

setup:
	@bash scripts/setup.sh

$(BUILD_DIR)/CMakeCache.txt:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_C_FLAGS_RELEASE="$(GCC_FLAGS)" -DCMAKE_CXX_FLAGS_RELEASE="$(GCC_FLAGS)" > /dev/null

build: setup $(BUILD_DIR)/CMakeCache.txt
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# What the configuration looks for only when the tests are built.
TEST_ONLY_CACHE_ENTRIES := ^(GTest_DIR|GTEST_[A-Z_]*|TESSERACT_ENG_MODEL|SYSTEM_PYTHON|B3SUM_EXECUTABLE|PDFTOPPM_EXECUTABLE)[:=]

build-no-tests: setup
	@rm -rf $(NO_TESTS_BUILD_DIR)
	@cmake -S . -B $(NO_TESTS_BUILD_DIR) --no-warn-unused-cli -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
		-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_C_FLAGS_RELEASE="$(GCC_FLAGS)" -DCMAKE_CXX_FLAGS_RELEASE="$(GCC_FLAGS)" > /dev/null
	@if grep -E '$(TEST_ONLY_CACHE_ENTRIES)' $(NO_TESTS_BUILD_DIR)/CMakeCache.txt; then \
		echo "build-no-tests: the configuration looked for what only the tests need" >&2; exit 1; fi
	@cmake --build $(NO_TESTS_BUILD_DIR) -j $(JOBS)
	@test -x $(NO_TESTS_BUILD_DIR)/vandu-fenx/fenx && test -x $(NO_TESTS_BUILD_DIR)/vandu-cli/vandu
	@$(NO_TESTS_BUILD_DIR)/vandu-cli/vandu --version > /dev/null && $(NO_TESTS_BUILD_DIR)/vandu-fenx/fenx --version > /dev/null

demo: build
	@bash scripts/demo.sh $(BUILD_DIR)

test: test-gcc test-clang

test-gcc: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

check-format:
	@bash scripts/check-format.sh

$(CLANG_BUILD_DIR)/CMakeCache.txt:
	@cmake -S . -B $(CLANG_BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFENX_FUZZ=ON \
		-DCMAKE_C_FLAGS_RELEASE="$(CLANG_FLAGS)" -DCMAKE_CXX_FLAGS_RELEASE="$(CLANG_FLAGS)" \
		-DVANDU_SANITIZERS=$(SANITIZERS) -DVANDU_UNUSED_CODE_ERRORS=ON $(OPTIONS_OFF) > /dev/null

build-clang: setup $(CLANG_BUILD_DIR)/CMakeCache.txt
	@cmake --build $(CLANG_BUILD_DIR) -j $(JOBS)

test-clang: build-clang
	@cd $(CLANG_BUILD_DIR) && ASAN_OPTIONS=$(ASAN_RUN_OPTIONS) UBSAN_OPTIONS=$(UBSAN_RUN_OPTIONS) \
		ctest --output-on-failure -j $(JOBS) -E '$(PEAK_MEMORY_TESTS)'
	@cd $(CLANG_BUILD_DIR) && ASAN_OPTIONS=$(ASAN_RUN_OPTIONS):quarantine_size_mb=0 UBSAN_OPTIONS=$(UBSAN_RUN_OPTIONS) \
		ctest --output-on-failure -R '$(PEAK_MEMORY_TESTS)'

clean:
	@rm -rf $(BUILD_DIR) $(CLANG_BUILD_DIR)
