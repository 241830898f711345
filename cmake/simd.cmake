# The SIMD instruction sets this build compiles kernels for, decided in one place.
#
# A kernel file names its instruction set by its suffix (darken_sse2.cpp, darken_avx2.cpp,
# darken_neon.cpp, darken_simd128.cpp). sty_library_sources() compiles such a file only when its
# set is enabled here, and the same decision defines STY_HAVE_SSE2, STY_HAVE_AVX2, STY_HAVE_NEON
# and STY_HAVE_SIMD128 (each 0 or 1) for the code that fills the kernel tables: the build and the
# code cannot disagree. A set is enabled when the compiler, with the flags of this build, targets
# it; -DSTY_DISABLE_SIMD=ON builds the reference kernels alone.
option(STY_DISABLE_SIMD "Build only the reference kernels, no SIMD variants" OFF)

include(CheckCXXSourceCompiles)

# Instruction set, the predefined macro that says the compiler targets it, its header, and the
# options its kernel files are compiled with. SSE2 is part of x86-64; AVX2 is selected at run
# time and only its own files get -mavx2. NEON is known at compile time: AArch64 always has it,
# 32-bit ARM when the toolchain enables it (-mfpu=neon). WebAssembly's SIMD has no run-time
# detection, so a module uses it only when the whole build targets it (-msimd128).
set(_sty_isa_sse2 __x86_64__ emmintrin.h "")
set(_sty_isa_avx2 __x86_64__ immintrin.h "-mavx2")
set(_sty_isa_neon __ARM_NEON arm_neon.h "")
set(_sty_isa_simd128 __wasm_simd128__ wasm_simd128.h "")
set(STY_ISAS sse2 avx2 neon simd128)

# The probes compile with the options every target gets (-msimd128 among them when the build asks
# for it), and only compile: nothing needs linking to tell what the compiler targets.
get_directory_property(_sty_build_options COMPILE_OPTIONS)
list(JOIN _sty_build_options " " _sty_build_options)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(STY_ENABLED_ISAS "")
foreach(isa ${STY_ISAS})
  string(TOUPPER ${isa} _upper)
  list(GET _sty_isa_${isa} 0 _macro)
  list(GET _sty_isa_${isa} 1 _header)
  list(GET _sty_isa_${isa} 2 _options)
  set(_enabled OFF)
  if(NOT STY_DISABLE_SIMD)
    set(CMAKE_REQUIRED_FLAGS "${_sty_build_options} ${_options}")
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("
#if !defined(${_macro})
#error not targeted
#endif
#include <${_header}>
int sty_probe;" STY_TARGETS_${_upper})
    unset(CMAKE_REQUIRED_FLAGS)
    set(_enabled ${STY_TARGETS_${_upper}})
  endif()
  if(_enabled)
    list(APPEND STY_ENABLED_ISAS ${isa})
    set(STY_HAVE_${_upper} 1)
  else()
    set(STY_HAVE_${_upper} 0)
  endif()
endforeach()
unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
message(STATUS "SIMD kernels: ${STY_ENABLED_ISAS}")

# The macros, for the library's objects and for the tests and benchmarks that reach its kernels.
add_library(sty_isa_macros INTERFACE)
target_compile_definitions(sty_isa_macros INTERFACE
  STY_HAVE_SSE2=${STY_HAVE_SSE2} STY_HAVE_AVX2=${STY_HAVE_AVX2}
  STY_HAVE_NEON=${STY_HAVE_NEON} STY_HAVE_SIMD128=${STY_HAVE_SIMD128})

# Adds sources of the current folder to the library objects; a file with an instruction-set suffix
# only when that set is enabled, compiled with its options.
function(sty_library_sources)
  list(JOIN STY_ISAS "|" _isas)
  foreach(source ${ARGN})
    if(source MATCHES "_(${_isas})\\.(c|cpp)$")
      set(isa ${CMAKE_MATCH_1})
      if(NOT isa IN_LIST STY_ENABLED_ISAS)
        continue()
      endif()
      list(GET _sty_isa_${isa} 2 _options)
      if(_options)
        set_source_files_properties(${source} TARGET_DIRECTORY sty_obj PROPERTIES
          COMPILE_OPTIONS "${_options}")
      endif()
    endif()
    target_sources(sty_obj PRIVATE ${source})
  endforeach()
endfunction()
