# The include check: every quoted include of the tree runs from a folder to one it may use, by
# the layer table (cmake/layers.cmake). Run by the test `layers`:
#   cmake -DTORAN_SOURCE_DIR=ROOT [-DTORAN_LAYERS_FILE=FILE] -P cmake/check_layers.cmake
# It lists every include against the table, every code file of a folder the table does not
# declare, and every namespace of the product's code that is not its folder's, and fails when
# there is any.
cmake_minimum_required(VERSION 3.25)
if(NOT TORAN_SOURCE_DIR)
  message(FATAL_ERROR "check_layers: set TORAN_SOURCE_DIR")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)
get_property(layers GLOBAL PROPERTY TORAN_LAYERS)

file(GLOB_RECURSE files RELATIVE ${TORAN_SOURCE_DIR}
     ${TORAN_SOURCE_DIR}/*.h ${TORAN_SOURCE_DIR}/*.cpp ${TORAN_SOURCE_DIR}/*.rc)
list(FILTER files EXCLUDE REGEX "^(build|dist|\\.git)/")
set(wrong "")
set(checked 0)
# The namespace is the folder: toran::host in host/, toran::window::pictures in window/pictures/,
# toran::gateway::mqtt in tools/gateway/mqtt/ (a program's folder under tools/ is named without
# tools/). A sub-folder that only keeps one platform's side (win32/, posix/) adds nothing; the
# host's binary interface (host_interface/) is toran itself. Tests and benchmarks are free.
function(toran_check_namespaces file layer dir)
  if(layer MATCHES "^(tests|bench)" OR file MATCHES "\\.rc$")
    return()
  endif()
  string(REGEX REPLACE "(^|/)(win32|posix)(/|$)" "\\1" folder "${dir}")
  string(REGEX REPLACE "/$" "" folder "${folder}")
  string(REGEX REPLACE "^tools/" "" folder "${folder}")
  string(REPLACE "/" "::" expected "toran::${folder}")
  if(layer STREQUAL "host_interface")
    set(expected "toran")
  endif()
  file(STRINGS ${TORAN_SOURCE_DIR}/${file} opened REGEX "^namespace toran[A-Za-z_:]* {")
  foreach(line IN LISTS opened)
    string(REGEX REPLACE "^namespace (toran[A-Za-z_:]*) {.*" "\\1" name "${line}")
    if(NOT name STREQUAL expected)
      set(wrong "${wrong}\n  ${file}: namespace ${name} in a file of ${expected}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  toran_layer_of("${dir}" from)
  if(NOT from)
    string(APPEND wrong "\n  ${file}: its folder is not declared in the layer table")
    continue()
  endif()
  get_property(uses GLOBAL PROPERTY TORAN_LAYER_USES_${from})
  file(STRINGS ${TORAN_SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT included MATCHES "/" OR NOT EXISTS ${TORAN_SOURCE_DIR}/${included})
      continue()  # beside the file, or not one of the tree's files
    endif()
    math(EXPR checked "${checked} + 1")
    get_filename_component(included_dir ${included} DIRECTORY)
    toran_layer_of("${included_dir}" to)
    if(to STREQUAL from OR to IN_LIST uses)
      continue()
    endif()
    if(NOT to)
      set(to "a folder not declared")
    endif()
    string(APPEND wrong "\n  ${file} (${from}) includes ${included} (${to}); ${from} may use "
                        "only: ${uses}")
  endforeach()
  toran_check_namespaces("${file}" "${from}" "${dir}")
endforeach()
if(wrong)
  message(FATAL_ERROR "Includes and namespaces against the layer table ${TORAN_LAYERS_FILE}:${wrong}")
endif()
message(STATUS "layers: ${checked} includes between folders, all downward")
