# Bullet compiled into the native programs from Debian's own source, where that source is at
# hand: the two shared libraries cost the loader about 0.3 ms at every start (mapping, and
# binding their symbols to the C++ library), a sixth of the headless cold start's
# (docs/web.md, "The native cold start"). scripts/setup-web unpacks the source into its cache
# for the browser build; MF_BULLET_SOURCE names another copy. Without it, or in the sanitizer
# builds (whose tests need no start-up figure), the programs link Debian's shared libraries as
# before. The same compiler and -O2 as Debian's build and no -march: the same code for the
# same sums, so every result is the same bit for bit (checked on the whole campaign's reports
# and every scenario's step hashes).
option(MF_STATIC_BULLET "compile Bullet in from Debian's source when it is found" ON)
set(MF_BULLET_SOURCE "" CACHE PATH "Debian's Bullet source (default: scripts/setup-web's cache)")
set(MF_BULLET_COMPILED_IN OFF)
if(MF_STATIC_BULLET AND NOT MF_SANITIZE AND NOT MF_BUILD_FUZZ)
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
    message(STATUS "Bullet: Debian's shared libraries (no source found; scripts/setup-web "
      "unpacks it, or set MF_BULLET_SOURCE)")
  endif()
endif()
