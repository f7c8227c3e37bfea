# Writes the page's service worker (sw.js) from its template: the build's version is a hash
# of the page's files, and each file's hash goes in for the worker to check what it caches.
#   cmake -DPAGE=<page folder> -DTEMPLATE=<sw.js.in> -DFILES=a,b,c -P write_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(entries "")
set(all "")
foreach(name IN LISTS FILES)
  if(NOT EXISTS "${PAGE}/${name}")
    message(FATAL_ERROR "the page has no ${name}")
  endif()
  file(SHA256 "${PAGE}/${name}" sha)
  list(APPEND entries "  '${name}': '${sha}'")
  string(APPEND all "${name} ${sha}\n")
endforeach()
list(JOIN entries ",\n" body)
set(MF_PAGE_FILES "{\n${body},\n}")
string(SHA256 full "${all}")
string(SUBSTRING "${full}" 0 16 MF_PAGE_VERSION)
configure_file("${TEMPLATE}" "${PAGE}/sw.js" @ONLY)
