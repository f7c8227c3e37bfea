# The browser build's libraries: what scripts/setup-web built from Debian's sources into its
# cache, and the header-only ones through its folder of links (emcc cannot be given
# -I/usr/include). The targets carry the names the native build gets from find_package, so
# the rest of the build does not know which it has.
set(MF_WEB_PREFIX "$ENV{HOME}/.cache/mergefield-web/prefix" CACHE PATH
  "the libraries scripts/setup-web built")
if(DEFINED ENV{MF_WEB_CACHE})
  set(MF_WEB_PREFIX "$ENV{MF_WEB_CACHE}/prefix" CACHE PATH "" FORCE)
endif()
# Link-time optimisation makes every program's link compile the whole game again (about 30 s a
# program against under 2 s), which the test programs cannot afford: the page players get is
# built with it (the web-lto preset: scripts/web, scripts/web-bench), the tests without (web).
option(MF_WEB_LTO "link-time optimisation across the game and Bullet" OFF)
if(MF_WEB_LTO)
  set(mf_web_bullet_lib "${MF_WEB_PREFIX}/lib/lto")
else()
  set(mf_web_bullet_lib "${MF_WEB_PREFIX}/lib")
endif()
if(NOT EXISTS "${MF_WEB_PREFIX}/lib/libSDL2.a" OR NOT EXISTS "${mf_web_bullet_lib}/libBulletCollision.a")
  message(FATAL_ERROR "no browser libraries in ${MF_WEB_PREFIX}: run scripts/setup-web first")
endif()
set(links "${MF_WEB_PREFIX}/include-links")

# C++20 coroutines from LLVM 13's libc++, and catchable exceptions (JSON parse errors).
# clang 14 warns that the experimental names go away in LLVM 15; this libc++ has no others.
# For the frame's speed (docs/web.md, "Benchmark"): WebAssembly's own exceptions, where
# emscripten's JavaScript ones route every call inside a try region through JavaScript; bulk
# memory, so that a copy or a fill is one instruction and not a call; and, with MF_WEB_LTO,
# link-time optimisation across the game and Bullet (built as bitcode by scripts/setup-web).
set(mf_web_codegen -fwasm-exceptions -mbulk-memory)
if(MF_WEB_LTO)
  list(APPEND mf_web_codegen -flto)
endif()
add_compile_options(-isystem ${CMAKE_SOURCE_DIR}/app/web/shim ${mf_web_codegen}
  -Wno-deprecated-experimental-coroutine)
add_link_options(${mf_web_codegen} -sALLOW_MEMORY_GROWTH=1)

function(mf_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${links})
endfunction()

mf_web_interface(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
mf_web_interface(spdlog::spdlog)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL
  SPDLOG_NO_THREAD_ID)
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
mf_web_interface(CLI11::CLI11)
mf_web_interface(nlohmann_json::nlohmann_json)
# One thread: the page's. The engine's only worker (the ad network's) runs inline there.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

add_library(SQLite::SQLite3 STATIC IMPORTED GLOBAL)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${MF_WEB_PREFIX}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MF_WEB_PREFIX}/include")

add_library(bullet_collision INTERFACE)
target_include_directories(bullet_collision SYSTEM INTERFACE "${MF_WEB_PREFIX}/include/bullet")
target_link_libraries(bullet_collision INTERFACE "${mf_web_bullet_lib}/libBulletCollision.a"
  "${mf_web_bullet_lib}/libLinearMath.a")

# Debian's libstb is a shared library of the compiled functions; here they are compiled in.
add_library(mf_web_stb STATIC ${CMAKE_SOURCE_DIR}/app/web/stb_functions.cpp)
target_include_directories(mf_web_stb SYSTEM PUBLIC ${links} ${links}/stb)
add_library(PkgConfig::STB ALIAS mf_web_stb)

add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES
  IMPORTED_LOCATION "${MF_WEB_PREFIX}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MF_WEB_PREFIX}/include/SDL2")
set(SDL2_INCLUDE_DIRS "${MF_WEB_PREFIX}/include/SDL2")
add_library(SDL2_mixer::SDL2_mixer STATIC IMPORTED GLOBAL)
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES
  IMPORTED_LOCATION "${MF_WEB_PREFIX}/lib/libSDL2_mixer.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MF_WEB_PREFIX}/include/SDL2"
  INTERFACE_LINK_LIBRARIES SDL2::SDL2)

# A program that runs under node on the machine's own files (the sim, the test suites, the
# benchmark), exiting with main's status.
function(mf_web_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endfunction()

# Programs of the build (the test suites above all) run under node; without its own fetch,
# which cannot read the module from a local path.
find_program(MF_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${MF_NODE};--no-experimental-fetch")
