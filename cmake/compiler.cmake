# Flags shared by every target.

# Bit-exact floating point everywhere: no fused multiply-add, no fast-math, SSE maths on 32-bit x86.
add_compile_options(-ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# WebAssembly has no run-time feature test: a module with SIMD128 instructions does not load on an
# engine without them, so SIMD128 is a build of its own.
if(EMSCRIPTEN)
  option(STY_WASM_SIMD128 "Build with WebAssembly SIMD128 (the module then needs an engine with it)" OFF)
  if(STY_WASM_SIMD128)
    # In the flags rather than the options, so that cmake/simd.cmake's compiler check sees it too.
    string(APPEND CMAKE_C_FLAGS " -msimd128")
    string(APPEND CMAKE_CXX_FLAGS " -msimd128")
  endif()
  # Threads need shared memory, which browsers grant only to cross-origin isolated pages: the web
  # module is built without them, the test programs (whose tests start threads) with them.
  option(STY_WASM_THREADS "Build with threads and shared memory" OFF)
  if(STY_WASM_THREADS)
    add_compile_options(-pthread)
    # A thread can start while its creator blocks only on a worker made in advance: enough for a
    # context's most threads (16) beside a test's own.
    add_link_options(-pthread -sPTHREAD_POOL_SIZE=20 -Wno-pthreads-mem-growth)
  endif()
endif()

if(STY_SANITIZE)
  list(JOIN STY_SANITIZE "," _sty_sanitizers)
  add_compile_options(-fsanitize=${_sty_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${_sty_sanitizers})
endif()

# Fuzzer builds instrument everything for coverage; only the fuzz targets link the fuzzer's main.
if(STY_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_library(sty_warnings INTERFACE)
target_compile_options(sty_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wundef
  $<$<COMPILE_LANGUAGE:CXX>:-Wmissing-declarations>
  $<$<BOOL:$ENV{CI}>:-Werror>)

# The library itself needs no C++ runtime: no exceptions, no RTTI. Its exported functions call one
# another per pixel; nobody is meant to interpose them, so those calls may bind locally and inline.
add_library(sty_library_flags INTERFACE)
target_compile_options(sty_library_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>
  # WebAssembly modules link statically: there is nothing to interpose.
  $<$<NOT:$<BOOL:${EMSCRIPTEN}>>:-fno-semantic-interposition>)
