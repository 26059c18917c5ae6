# Fails when a program that must run without a display needs the Qt Widgets or Qt Gui library:
#   cmake -DPROGRAMS="a|b" -P check_links.cmake
cmake_minimum_required(VERSION 3.21)
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${program} RESOLVED_DEPENDENCIES_VAR resolved
       UNRESOLVED_DEPENDENCIES_VAR unresolved)
  foreach(lib IN LISTS resolved unresolved)
    if(lib MATCHES "libQt6(Widgets|Gui)")
      message(FATAL_ERROR "${program} needs ${lib}")
    endif()
  endforeach()
endforeach()
message(STATUS "No widgets in: ${programs}")
