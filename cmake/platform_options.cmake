# Build choices that lean on one platform's particulars. Each is an option
# that is on by default only where a probe of this configuration passes;
# turned off, the programs take their portable path and give the same
# results, only slower to start or to fault their memory in.
#
#   VANDU_SANITIZERS        sanitizers every target is built with (empty: none)
#   FENX_LARGE_PAGE_HEAP    fenx's heap reserved in large pages (glibc 2.33+)
#   VANDU_POPULATED_HEAP    vandu's heap populated as it grows (MADV_POPULATE_WRITE)
#   FENX_STATIC_ARCHIVES    fenx links the static archives Debian ships
#   VANDU_STATIC            vandu is linked statically
#   BLAKE3_SIMD             BLAKE3's vector back ends, picked at run time
#   FENX_STAGE_A_SSE2       stage A's SSE2 scanning loops
include(CheckCSourceCompiles)
include(CheckCXXSourceCompiles)
include(CheckCCompilerFlag)

set(VANDU_SANITIZERS "" CACHE STRING
  "Sanitizers to build every target with, as -fsanitize= takes them (for example address,undefined); empty for none")
if(VANDU_SANITIZERS)
  # A finding ends the program with a failure, and the reports name functions.
  set(VANDU_SANITIZER_FLAGS -fsanitize=${VANDU_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${VANDU_SANITIZER_FLAGS})
  add_link_options(${VANDU_SANITIZER_FLAGS})
  # The probes below link as the targets do.
  string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${VANDU_SANITIZER_FLAGS}")
endif()

# Sets option `name` with its default on where `probe` passed and no
# sanitizer is built in (the sanitizers bring their own allocator and need
# shared runtimes); asking for it where the probe failed stops the
# configuration with `missing`.
function(probed_option name help probe missing)
  if(${probe} AND NOT VANDU_SANITIZERS)
    set(default ON)
  else()
    set(default OFF)
  endif()
  option(${name} "${help}" ${default})
  if(${name} AND NOT ${probe})
    message(FATAL_ERROR "${name} is on, but ${missing}; configure with -D${name}=OFF")
  endif()
  message(STATUS "${name}: ${${name}}")
endfunction()

# fenx's large-page heap sets glibc's allocator up through mallopt and
# mallinfo2 (glibc 2.33) and finds its per-thread heaps as glibc lays them out.
check_cxx_source_compiles([[
#include <malloc.h>
#include <sys/mman.h>
#if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 33)
#error glibc before 2.33
#endif
int main() {
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_TOP_PAD, 1 << 20);
  struct mallinfo2 info = mallinfo2();
  return madvise(nullptr, 0, MADV_HUGEPAGE) + static_cast<int>(info.keepcost);
}]] FENX_HAVE_GLIBC_HEAP_CONTROLS)
probed_option(FENX_LARGE_PAGE_HEAP "Reserve fenx's heap in large pages" FENX_HAVE_GLIBC_HEAP_CONTROLS
  "the C library is not glibc 2.33 or later")

# vandu's heap asks the kernel to populate each growth in one call; the
# program falls back to faulting pages in where the running kernel refuses.
check_cxx_source_compiles([[
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#if !defined(__GLIBC__)
#error not glibc
#endif
int main() {
  mallopt(M_TOP_PAD, 1 << 20);
  return madvise(sbrk(0), 0, MADV_POPULATE_WRITE);
}]] VANDU_HAVE_POPULATE_WRITE)
probed_option(VANDU_POPULATED_HEAP "Populate vandu's heap as it grows" VANDU_HAVE_POPULATE_WRITE
  "glibc's heap controls or MADV_POPULATE_WRITE (Linux 5.14 headers) are missing")

# BLAKE3's SSE2, SSE4.1, AVX2 and AVX-512 files are x86-64 code; the library
# picks among them by the processor it runs on.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  check_c_compiler_flag("-mavx512f -mavx512vl" BLAKE3_HAVE_X86_SIMD)
else()
  set(BLAKE3_HAVE_X86_SIMD OFF)
endif()
if(BLAKE3_HAVE_X86_SIMD)
  set(BLAKE3_SIMD_DEFAULT ON)
else()
  set(BLAKE3_SIMD_DEFAULT OFF)
endif()
option(BLAKE3_SIMD "Compile BLAKE3's x86-64 vector back ends" ${BLAKE3_SIMD_DEFAULT})
if(BLAKE3_SIMD AND NOT BLAKE3_HAVE_X86_SIMD)
  message(FATAL_ERROR "BLAKE3_SIMD is on, but the target is not x86-64; configure with -DBLAKE3_SIMD=OFF")
endif()
message(STATUS "BLAKE3_SIMD: ${BLAKE3_SIMD}")

# Stage A's SSE2 loops are chosen by the compiler's own __SSE2__; off, the
# stage-A files are compiled without it and take their portable loops.
check_cxx_source_compiles([[
#ifndef __SSE2__
#error no SSE2
#endif
int main() { return 0; }]] FENX_HAVE_SSE2)
if(FENX_HAVE_SSE2)
  set(FENX_STAGE_A_SSE2_DEFAULT ON)
else()
  set(FENX_STAGE_A_SSE2_DEFAULT OFF)
endif()
option(FENX_STAGE_A_SSE2 "Compile stage A's SSE2 scanning loops" ${FENX_STAGE_A_SSE2_DEFAULT})
message(STATUS "FENX_STAGE_A_SSE2: ${FENX_STAGE_A_SSE2}")

unset(CMAKE_REQUIRED_FLAGS)
