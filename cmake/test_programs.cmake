# Build settings shared by the test programs, which are most of what a clean
# build compiles.
#
# Test code runs once per check: it is compiled for build time (-O1, where the
# build optimises at all), while the code it tests keeps the build's own
# optimisation. The test framework and the standard headers most tests use are
# parsed once per program, from a precompiled header, instead of once per
# file. Heavier headers (JSON, regular expressions) stay out of it: loading
# them into every file costs more than parsing them in the few that use them.
set(TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h>
  <algorithm>
  <cmath>
  <filesystem>
  <fstream>
  <map>
  <optional>
  <sstream>
  <string>
  <vector>)
set(TEST_OPTIMISATION $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)

function(configure_test_program target)
  target_precompile_headers(${target} PRIVATE ${TEST_PRECOMPILED_HEADERS})
  target_compile_options(${target} PRIVATE ${TEST_OPTIMISATION})
endfunction()
