# What the native programs link in rather than load at every start: each shared library costs
# the loader its mapping and the binding of its symbols, most of all to the C++ library
# (docs/web.md, "The native cold start"). Sanitizer and fuzz builds, whose tests need no
# start-up figure, and the package preset (MF_NATIVE_STATIC=OFF) link Debian's shared
# libraries as before.
option(MF_NATIVE_STATIC "link Bullet, fmt and the C++ runtime into the native programs" ON)
set(MF_NATIVE_STATIC_ON OFF)
if(MF_NATIVE_STATIC AND NOT MF_SANITIZE AND NOT MF_BUILD_FUZZ)
  set(MF_NATIVE_STATIC_ON ON)
endif()

# fmt: its compiled functions from Debian's headers (app/native/fmt_functions.cpp), under
# the names its CMake package gives, which spdlog's package then finds defined.
if(MF_NATIVE_STATIC_ON)
  add_library(mf_fmt STATIC "${CMAKE_SOURCE_DIR}/app/native/fmt_functions.cpp")
  target_compile_options(mf_fmt PRIVATE -w)
  add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
  target_link_libraries(fmt::fmt INTERFACE mf_fmt)
  add_library(fmt::fmt-header-only INTERFACE IMPORTED GLOBAL)
  target_compile_definitions(fmt::fmt-header-only INTERFACE FMT_HEADER_ONLY=1)
endif()

# The C++ runtime, for a program that loads no other C++ library (the headless one: the window
# loads the GL driver, which brings its own libstdc++). Only once fmt is in: libfmt.so would
# load libstdc++.so anyway.
function(mf_native_static_runtime target)
  if(MF_NATIVE_STATIC_ON)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# Bullet, compiled from Debian's own source where that source is at hand: scripts/setup-web
# unpacks it into its cache for the browser build; MF_BULLET_SOURCE names another copy.
# Without it the programs link Debian's shared libraries. The same compiler and -O2 as
# Debian's build and no -march: the same code for the same sums, so every result is the same
# bit for bit (checked on the whole campaign's reports and every scenario's step hashes).
set(MF_BULLET_SOURCE "" CACHE PATH "Debian's Bullet source (default: scripts/setup-web's cache)")
macro(mf_native_bullet)
  set(MF_BULLET_COMPILED_IN OFF)
  if(MF_NATIVE_STATIC_ON)
    set(mf_bullet_source "${MF_BULLET_SOURCE}")
    if(NOT mf_bullet_source)
      if(DEFINED ENV{MF_WEB_CACHE})
        set(mf_web_cache "$ENV{MF_WEB_CACHE}")
      elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(mf_web_cache "$ENV{XDG_CACHE_HOME}/mergefield-web")
      else()
        set(mf_web_cache "$ENV{HOME}/.cache/mergefield-web")
      endif()
      file(GLOB mf_bullet_sources LIST_DIRECTORIES true "${mf_web_cache}/src/bullet-*")
      list(FILTER mf_bullet_sources EXCLUDE REGEX "\\.(dsc|xz|gz)$")
      list(SORT mf_bullet_sources)
      if(mf_bullet_sources)
        list(GET mf_bullet_sources -1 mf_bullet_source)
      endif()
    endif()
    if(mf_bullet_source AND EXISTS "${mf_bullet_source}/src/btBulletCollisionAll.cpp")
      add_library(mf_bullet STATIC "${mf_bullet_source}/src/btLinearMathAll.cpp"
        "${mf_bullet_source}/src/btBulletCollisionAll.cpp")
      # Bullet's own code: none of our warnings, and its files are unity builds already.
      set_target_properties(mf_bullet PROPERTIES UNITY_BUILD OFF)
      target_compile_options(mf_bullet PRIVATE -w -O2)
      target_include_directories(mf_bullet SYSTEM PUBLIC "${mf_bullet_source}/src")
      target_link_libraries(bullet_collision INTERFACE mf_bullet)
      set(MF_BULLET_COMPILED_IN ON)
      message(STATUS "Bullet: compiled in from ${mf_bullet_source}")
    else()
      message(STATUS "Bullet: Debian's shared libraries (no source found: scripts/setup-web "
        "unpacks it, or set MF_BULLET_SOURCE)")
    endif()
  endif()
endmacro()
