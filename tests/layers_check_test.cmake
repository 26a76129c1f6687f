# The include check on a small tree of two layers: it passes while the lower folder's file is
# included from above, and fails, naming the file and the rule, once the lower folder includes
# the upper one.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/layers.cmake "toran_layer(low)\ntoran_layer(high low)\n")
file(WRITE ${WORK}/low/low.h "#pragma once\n")
file(WRITE ${WORK}/high/high.h "#pragma once\n#include \"low/low.h\"\n")

function(run_check out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTORAN_SOURCE_DIR=${WORK}
                          -DTORAN_LAYERS_FILE=${WORK}/layers.cmake -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_check(result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a downward include was refused:\n${text}")
endif()

file(WRITE ${WORK}/low/low.h "#pragma once\n#include \"high/high.h\"\n")
run_check(result text)
if(result EQUAL 0 OR NOT text MATCHES "low/low.h \\(low\\) includes high/high.h \\(high\\)")
  message(FATAL_ERROR "an upward include was not reported:\n${text}")
endif()

file(WRITE ${WORK}/loose/loose.h "#pragma once\n")
file(WRITE ${WORK}/low/low.h "#pragma once\n")
run_check(result text)
if(result EQUAL 0 OR NOT text MATCHES "loose/loose.h: its folder is not declared")
  message(FATAL_ERROR "a file of an undeclared folder was not reported:\n${text}")
endif()
