# BLAKE3 from the official C sources that Debian's librust-blake3-dev installs,
# built here as a static library. With BLAKE3_SIMD (x86-64) it carries every
# vector back end and picks one by the processor at run time; without, only
# the portable code, which gives the same hashes.
file(GLOB BLAKE3_CANDIDATES LIST_DIRECTORIES true "/usr/share/cargo/registry/blake3-*/c")
list(SORT BLAKE3_CANDIDATES)
list(POP_BACK BLAKE3_CANDIDATES BLAKE3_SOURCE_DEFAULT)
set(BLAKE3_SOURCE_DIR "${BLAKE3_SOURCE_DEFAULT}" CACHE PATH "Folder of BLAKE3's C sources (blake3.c)")
if(NOT EXISTS "${BLAKE3_SOURCE_DIR}/blake3.c")
  message(FATAL_ERROR "BLAKE3 C sources not found (BLAKE3_SOURCE_DIR); run scripts/setup.sh")
endif()

add_library(blake3 STATIC
  ${BLAKE3_SOURCE_DIR}/blake3.c
  ${BLAKE3_SOURCE_DIR}/blake3_dispatch.c
  ${BLAKE3_SOURCE_DIR}/blake3_portable.c)
if(BLAKE3_SIMD)
  foreach(back_end sse2 sse41 avx2 avx512)
    target_sources(blake3 PRIVATE ${BLAKE3_SOURCE_DIR}/blake3_${back_end}.c)
  endforeach()
  set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_sse2.c PROPERTIES COMPILE_OPTIONS "-msse2")
  set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_sse41.c PROPERTIES COMPILE_OPTIONS "-msse4.1")
  set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_avx2.c PROPERTIES COMPILE_OPTIONS "-mavx2")
  set_source_files_properties(${BLAKE3_SOURCE_DIR}/blake3_avx512.c PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512vl")
else()
  # The dispatcher otherwise expects the x86 files on x86 and NEON on arm64.
  target_compile_definitions(blake3 PRIVATE
    BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2 BLAKE3_NO_AVX512 BLAKE3_USE_NEON=0)
endif()
set_target_properties(blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 99)
target_include_directories(blake3 SYSTEM PUBLIC ${BLAKE3_SOURCE_DIR})
