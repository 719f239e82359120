# The browser build's libraries: built by scripts/web-libs from Debian's sources into
# build-web/libs/prefix, found there under the targets the desktop build links.
set(GB_WEB_PREFIX ${CMAKE_SOURCE_DIR}/build-web/libs/prefix CACHE PATH "Where scripts/web-libs installed the libraries")
list(PREPEND CMAKE_FIND_ROOT_PATH ${GB_WEB_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${GB_WEB_PREFIX})

# Every object of a threaded program needs atomics and shared memory; exceptions are off by
# default in emscripten.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)

find_package(SDL2 REQUIRED CONFIG)
find_package(freetype REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
# SDL2_image's config asks for libpng even when stb_image decodes its PNGs, as it does here.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(GTest REQUIRED CONFIG)

if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
add_library(SDL2_image::SDL2_image ALIAS SDL2_image::SDL2_image-static)

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${GB_WEB_PREFIX}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${GB_WEB_PREFIX}/include)
add_library(PkgConfig::SPEEXDSP STATIC IMPORTED)
set_target_properties(PkgConfig::SPEEXDSP PROPERTIES IMPORTED_LOCATION ${GB_WEB_PREFIX}/lib/libspeexdsp.a
  INTERFACE_INCLUDE_DIRECTORIES ${GB_WEB_PREFIX}/include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${GB_WEB_PREFIX}/include)
find_package(Threads REQUIRED)

# wasm-ld takes whole archives as GNU ld does; CMake knows no such feature for emscripten.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# emcc's JavaScript optimizer needs Debian's node modules, which a node that is not Debian's
# does not look in.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Programs under node find the build's own resource store, as the desktop's find theirs beside
# themselves; the page names its packed store on its command line.
set(GB_DATA_INSTALL_DIR ${CMAKE_BINARY_DIR}/data)

# How every program of this build is linked.
set(GB_WEB_LINK_OPTIONS
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  # Picture decoding starts threads at once; a pool started beforehand lets the main thread wait
  # for them without returning to the browser first.
  -sPTHREAD_POOL_SIZE=12
  -sEXIT_RUNTIME=1)

# node's own fetch cannot read files, and emscripten prefers it when it is there.
set(GB_NODE node --no-experimental-fetch)
