# The layers of the tree (cmake/layers.cmake) as the build holds them.
#
# Every library of a folder puts on its include path a folder of the build tree that shows that
# one source folder under its own name (build/layers/exchange/exchange -> exchange/), so that a
# file sees "exchange/reply.h" only when it links the exchange library: an include of a folder
# that is not linked does not compile. Links are checked against the layer table when the
# configuration ends (toran_check_layer_links).

include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

# Compile options that name the layers' include folders in file names (of asserts and the debug
# information) as the source folders they show: build/layers/exchange/exchange/reply.h is
# ./exchange/reply.h. Given after the build tree's own map, so that they win over it.
function(toran_layer_prefix_maps)
  get_property(layers GLOBAL PROPERTY TORAN_LAYERS)
  foreach(layer IN LISTS layers)
    string(REPLACE "/" "_" flat ${layer})
    add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}/layers/${flat}=.)
  endforeach()
endfunction()

# The include folder that shows one source folder, made once.
function(toran_layer_include_dir folder out)
  string(REPLACE "/" "_" flat ${folder})
  set(root ${CMAKE_BINARY_DIR}/layers/${flat})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# The layer of the folder a CMakeLists.txt stands in, or the one named by FOLDER.
function(toran_current_layer folder_arg out)
  if(folder_arg)
    set(folder ${folder_arg})
  else()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  toran_layer_of(${folder} layer)
  if(NOT layer)
    message(FATAL_ERROR "${folder}: this folder is not declared in cmake/layers.cmake")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The warnings of a target of the layer: the product's stricter set, or the tests' and the
# benchmarks' own (cmake/warnings.cmake).
function(toran_layer_warnings target layer)
  if(layer MATCHES "^(tests|bench)(/|$)")
    toran_warnings(${target})
  else()
    toran_product_warnings(${target})
  endif()
endfunction()

function(toran_register_layer_target target layer)
  set_property(TARGET ${target} PROPERTY TORAN_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY TORAN_LAYER_TARGETS ${target})
endfunction()

# toran_core_library(name [FOLDER folder] sources...): a static library of the folder's code
# (of the folder the calling CMakeLists.txt stands in, unless FOLDER names another), which
# shows that folder's headers to whatever links it. Without sources: a library of headers only.
function(toran_core_library name)
  cmake_parse_arguments(L "" "FOLDER" "" ${ARGN})
  toran_current_layer("${L_FOLDER}" layer)
  toran_layer_include_dir(${layer} include_dir)
  if(L_UNPARSED_ARGUMENTS)
    add_library(${name} STATIC ${L_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PUBLIC ${include_dir})
    toran_layer_warnings(${name} ${layer})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_dir})
  endif()
  toran_register_layer_target(${name} ${layer})
endfunction()

# toran_program(name [FOLDER folder] sources...): a program of the folder, which sees its own
# folder's headers and those of what it links.
function(toran_program name)
  cmake_parse_arguments(P "" "FOLDER" "" ${ARGN})
  toran_current_layer("${P_FOLDER}" layer)
  toran_layer_include_dir(${layer} include_dir)
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${include_dir})
  toran_layer_warnings(${name} ${layer})
  toran_register_layer_target(${name} ${layer})
endfunction()

# Every link between two of the project's targets runs from a folder to one it may use.
function(toran_check_layer_links)
  get_property(targets GLOBAL PROPERTY TORAN_LAYER_TARGETS)
  set(wrong "")
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} TORAN_LAYER)
    get_property(uses GLOBAL PROPERTY TORAN_LAYER_USES_${layer})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS links interface)
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(lib_layer ${lib} TORAN_LAYER)
      if(NOT lib_layer OR lib_layer STREQUAL layer OR lib_layer IN_LIST uses)
        continue()
      endif()
      string(APPEND wrong "\n  ${target} (${layer}) links ${lib} (${lib_layer}), but ${layer} "
                          "may use only: ${uses}")
    endforeach()
  endforeach()
  if(wrong)
    message(FATAL_ERROR "Links that run against the layers of cmake/layers.cmake:${wrong}")
  endif()
endfunction()
