# Fails when a program that must run without a display needs a library it may not link: Qt Gui and
# Qt Widgets for the NO_GUI programs, Qt Widgets for the NO_WIDGETS ones (they paint offscreen).
#   cmake -DNO_GUI="a|b" -DNO_WIDGETS="c" -P check_links.cmake
cmake_minimum_required(VERSION 3.21)
foreach(kind IN ITEMS NO_GUI NO_WIDGETS)
  if(kind STREQUAL "NO_GUI")
    set(forbidden "libQt6(Widgets|Gui)")
  else()
    set(forbidden "libQt6(Widgets|PrintSupport)")
  endif()
  string(REPLACE "|" ";" programs "${${kind}}")
  foreach(program IN LISTS programs)
    file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${program} RESOLVED_DEPENDENCIES_VAR resolved
         UNRESOLVED_DEPENDENCIES_VAR unresolved)
    foreach(lib IN LISTS resolved unresolved)
      if(lib MATCHES "${forbidden}")
        message(FATAL_ERROR "${program} needs ${lib}")
      endif()
    endforeach()
  endforeach()
endforeach()
message(STATUS "No Qt Gui in: ${NO_GUI}; no widgets in: ${NO_WIDGETS}")
