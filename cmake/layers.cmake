# One static library per source folder, linked along the layers that
# scripts/check-layers.py checks: each folder's library links the libraries
# of the row just below it, and through them every row further down. An
# include that points up compiles (the headers are all on one path) but its
# symbols are then missing where the linker looks for them, so the arrows
# hold for the linker as they do for the include check.
#
#   add_layer_libraries(fenx ${CMAKE_CURRENT_SOURCE_DIR}/src
#                       EXCLUDE src/bin/main.cpp TOP fenx_top)
#
# makes fenx_util, fenx_platform, ... fenx_stage_b_text (a folder's slashes
# become underscores) and sets fenx_top to the library of the top row (a
# list when the top row has peers). A folder's .cpp files are globbed, so a
# new file needs no edit here; a .cpp in a folder that is in no layer stops
# the configuration. ALL, when given, names a variable set to every library
# made, bottom first.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(add_layer_libraries prefix src_dir)
  cmake_parse_arguments(PARSE_ARGV 2 LAYER "" "TOP;ALL" "EXCLUDE")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-layers.py --layers ${src_dir}
    OUTPUT_VARIABLE rows_text RESULT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-layers.py)
  string(REPLACE "\n" ";" rows "${rows_text}")
  list(FILTER rows EXCLUDE REGEX "^$")

  file(GLOB_RECURSE unplaced CONFIGURE_DEPENDS ${src_dir}/*.cpp)
  set(below)
  set(all)
  foreach(row IN LISTS rows)
    string(REPLACE " " ";" folders "${row}")
    set(this_row)
    foreach(folder IN LISTS folders)
      string(REPLACE "/" "_" name "${prefix}_${folder}")
      file(GLOB sources CONFIGURE_DEPENDS ${src_dir}/${folder}/*.cpp)
      list(REMOVE_ITEM unplaced ${sources})
      if(LAYER_EXCLUDE)
        list(REMOVE_ITEM sources ${LAYER_EXCLUDE})
      endif()
      # A folder of headers only (or one whose files come later, such as
      # generated ones) still stands for its place in the chain.
      add_library(${name} STATIC ${sources})
      set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
      target_include_directories(${name} PUBLIC ${src_dir})
      target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
      target_link_libraries(${name} PUBLIC ${below})
      list(APPEND this_row ${name})
      list(APPEND all ${name})
    endforeach()
    set(below ${this_row})
  endforeach()
  if(unplaced)
    list(JOIN unplaced "\n  " unplaced_text)
    message(FATAL_ERROR "Sources in a folder that is in no layer of scripts/check-layers.py:\n  ${unplaced_text}")
  endif()
  set(${LAYER_TOP} ${below} PARENT_SCOPE)
  if(LAYER_ALL)
    set(${LAYER_ALL} ${all} PARENT_SCOPE)
  endif()
endfunction()
