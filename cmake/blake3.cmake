# BLAKE3 from the official C sources that Debian's librust-blake3-dev installs.
# Built here as a static library with every x86-64 back end and runtime dispatch.
file(GLOB BLAKE3_CANDIDATES LIST_DIRECTORIES true "/usr/share/cargo/registry/blake3-*/c")
list(SORT BLAKE3_CANDIDATES)
list(POP_BACK BLAKE3_CANDIDATES BLAKE3_SOURCE_DIR)
if(NOT EXISTS "${BLAKE3_SOURCE_DIR}/blake3.c")
  message(FATAL_ERROR "BLAKE3 C sources not found; run scripts/setup.sh")
endif()

add_library(blake3 STATIC
  ${BLAKE3_SOURCE_DIR}/blake3.c
  ${BLAKE3_SOURCE_DIR}/blake3_dispatch.c
  ${BLAKE3_SOURCE_DIR}/blake3_portable.c
  ${BLAKE3_SOURCE_DIR}/blake3_sse2.c
  ${BLAKE3_SOURCE_DIR}/blake3_sse41.c
  ${BLAKE3_SOURCE_DIR}/blake3_avx2.c
  ${BLAKE3_SOURCE_DIR}/blake3_avx512.c)
set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_sse2.c PROPERTIES COMPILE_OPTIONS "-msse2")
set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_sse41.c PROPERTIES COMPILE_OPTIONS "-msse4.1")
set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_avx2.c PROPERTIES COMPILE_OPTIONS "-mavx2")
set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_avx512.c PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512vl")
set_target_properties(blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 99)
target_include_directories(blake3 SYSTEM PUBLIC ${BLAKE3_SOURCE_DIR})
