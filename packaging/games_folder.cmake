# Run by CPack on the files it has staged for the Debian package: Debian puts a game's
# programs in /usr/games, where `cmake --install` of any tree puts them in bin/. They find
# their content from their own folder (../share/mergefield), the same from either.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${usr}/${CPACK_MF_BINDIR}/*")
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${usr}/${CPACK_MF_BINDIR}")
endif()
file(MAKE_DIRECTORY "${usr}/games")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${usr}/games/${name}")
endforeach()
file(REMOVE_RECURSE "${usr}/${CPACK_MF_BINDIR}")
