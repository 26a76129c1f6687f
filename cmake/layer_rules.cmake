# The layer table's reading, shared by the build (cmake/layering.cmake) and the include check
# (cmake/check_layers.cmake): toran_layer() declares, toran_layer_of() finds a path's layer.
# The table is cmake/layers.cmake, or the file TORAN_LAYERS_FILE names.

set_property(GLOBAL PROPERTY TORAN_LAYERS "")

# toran_layer(folder [uses...] | folder ALL): declares a folder and the folders it may use; ALL
# is every folder declared before it.
function(toran_layer folder)
  get_property(layers GLOBAL PROPERTY TORAN_LAYERS)
  set(uses ${ARGN})
  if(uses STREQUAL "ALL")
    set(uses ${layers})
  endif()
  foreach(used IN LISTS uses)
    if(NOT used IN_LIST layers)
      message(FATAL_ERROR "cmake/layers.cmake: ${folder} uses ${used}, which is not declared "
                          "before it")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TORAN_LAYERS ${folder})
  set_property(GLOBAL PROPERTY TORAN_LAYER_USES_${folder} ${uses})
endfunction()

if(NOT TORAN_LAYERS_FILE)
  set(TORAN_LAYERS_FILE ${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
endif()
include(${TORAN_LAYERS_FILE})

# The declared folder that holds path (relative to the source root): the longest one that is
# path itself or a folder above it; empty when none is.
function(toran_layer_of path out)
  get_property(layers GLOBAL PROPERTY TORAN_LAYERS)
  set(best "")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}" n)
    string(LENGTH "${best}" best_n)
    if((path STREQUAL layer OR path MATCHES "^${layer}/") AND n GREATER best_n)
      set(best ${layer})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()
