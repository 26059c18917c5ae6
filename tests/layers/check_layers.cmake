# Reads every include of the source tree and fails when one crosses the layers:
#   cmake -DSOURCE_DIR=<checkout> -P check_layers.cmake
# A folder may include its own headers and those of the folders it is allowed to use; Qt SQL headers
# are included in platform/ (and in db/ for bulk loading) only; the command-line tools include no
# widgets.
cmake_minimum_required(VERSION 3.21)

set(feature_base platform widgets core office report)
set(allowed_platform platform)
set(allowed_widgets platform widgets)
set(allowed_core platform core)
set(allowed_office platform core office)
set(allowed_report platform widgets core office report)
set(allowed_customer ${feature_base} customer)
set(allowed_admin ${feature_base} admin)
set(allowed_errordata ${feature_base} errordata)
set(allowed_db platform core db)
set(allowed_cli platform core office db customer admin errordata cli)
set(allowed_app platform widgets core office report db customer admin errordata app)
set(layers platform widgets core office report customer admin errordata db cli app)
# Folders that may include Qt SQL headers.
set(sql_folders platform db)
# Folders whose programs must run without a display.
set(no_widget_folders platform core office db cli)
# Widget-free libraries living beside windows in a feature folder: files that the command-line
# tools compile in, so they must not include widgets either.
set(widget_free_files
  customer/customer_pager.h customer/customer_pager.cpp
  customer/customer_query.h customer/customer_query.cpp
  customer/customer_rules.h customer/customer_rules.cpp)

set(project_folders ${layers} tests bench)
set(problems "")
foreach(folder IN LISTS project_folders)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "<(QSql[A-Za-z]*|QtSql/[^>]*)>" AND NOT folder IN_LIST sql_folders)
        list(APPEND problems "${source}: ${line} (Qt SQL belongs to platform/)")
      endif()
      if(line MATCHES "\"([a-z_]+)/[^\"]+\"")
        set(target ${CMAKE_MATCH_1})
        if(folder IN_LIST layers AND NOT target IN_LIST allowed_${folder})
          list(APPEND problems "${source}: ${line} (${folder}/ may not use ${target}/)")
        endif()
        if(target STREQUAL "widgets" AND (folder IN_LIST no_widget_folders OR source IN_LIST widget_free_files))
          list(APPEND problems "${source}: ${line} (no widgets here)")
        endif()
        if(source IN_LIST widget_free_files AND line MATCHES "_window\\.h\"")
          list(APPEND problems "${source}: ${line} (the rules know no window)")
        endif()
      elseif(line MATCHES "\"[^\"/]+\\.h\"")
        list(APPEND problems "${source}: ${line} (name the layer: \"folder/file.h\")")
      endif()
      if(line MATCHES "<Q(Widget|Dialog|MainWindow|Abstract[A-Za-z]*View|Push[A-Za-z]*|LineEdit|ComboBox|Label|Menu|Tool[A-Za-z]*|MessageBox|FileDialog|Application)>"
         AND (folder IN_LIST no_widget_folders OR source IN_LIST widget_free_files))
        list(APPEND problems "${source}: ${line} (no widgets here)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Includes that cross the layers:\n  ${text}")
endif()
message(STATUS "The includes keep to the layers.")
