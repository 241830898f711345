# WebAssembly build with emscripten (Debian's emscripten package or an emsdk): the library as an ES
# module for browsers and node, and the test suite run under node.
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake [-DSTY_WASM_SIMD128=ON]
# emcc must be on PATH.

# Emscripten's platform file would otherwise call the processor x86, and x86 flags would follow.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)

find_program(_sty_emcc emcc REQUIRED)
get_filename_component(_sty_emcc_dir "${_sty_emcc}" REALPATH)
get_filename_component(_sty_emcc_dir "${_sty_emcc_dir}" DIRECTORY)
foreach(_sty_candidate "${_sty_emcc_dir}/cmake/Modules/Platform/Emscripten.cmake"
                       /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  if(EXISTS "${_sty_candidate}")
    include("${_sty_candidate}")
    break()
  endif()
endforeach()
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "emscripten's CMake platform file was not found next to ${_sty_emcc}")
endif()

# Debian's emcc runs its JavaScript optimizer on node with Debian's node packages (acorn): every link
# gets their folder.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()

# Test programs run under node. Older loaders (3.1.6) take node's global fetch for a browser's and
# fail to load the .wasm file from disk without this flag.
find_program(_sty_node NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_sty_node};--no-experimental-fetch" CACHE STRING
    "Runs the test programs" FORCE)
